# A second test for the Japanese encodings, by strict decoding: ASCII, ISO-2022-JP, UTF-8, then
# CP932 and MacJapanese (both reading the bytes gives "ShiftJIS", and the user says which), then
# EUC-JP. Prints one encoding name, or "CAN‘T BE GUESSED" when none reads the file.
#
# Run as: perl Guess2.pl FILE. FILE is only ever opened as a path. Only the first MiB is read; when
# the file is longer, the sample ends at its last line break, or else a character cut at its end is
# dropped, before deciding. Never prints a line break.
use strict;
use warnings;
use Encode ();

use constant SAMPLE_SIZE  => 1 << 20;
use constant CANNOT_GUESS => "CAN\xE2\x80\x98T BE GUESSED";    # U+2018 in UTF-8

binmode STDOUT;    # the name leaves as bytes, whatever PERL_UNICODE asks
exit 1 unless @ARGV == 1;
my ($sample, $cut) = read_sample($ARGV[0]);
exit 1 unless defined $sample;
print guess($sample, $cut);
exit 0;

# The first SAMPLE_SIZE bytes, and whether the file goes on after them.
sub read_sample {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or return;
    my $data = '';
    while (length($data) < SAMPLE_SIZE) {
        my $got = read($in, $data, SAMPLE_SIZE - length($data), length($data));
        return unless defined $got;
        last if $got == 0;
    }
    my $more = read($in, my $next, 1);
    close $in;
    return ($data, $more ? 1 : 0);
}

sub guess {
    my ($bytes, $cut) = @_;
    # A NUL means binary data (the wide Unicode forms are Guess0's). Other control bytes are
    # characters of every encoding tried here and never part of a multi-byte character: a stray
    # one is text, and the decoding decides.
    return CANNOT_GUESS if index($bytes, "\0") >= 0;
    if ($bytes !~ /[\x80-\xFF]/) {
        return $bytes =~ /\e\$[\@B]/ ? 'ISO-2022-JP' : 'ASCII';
    }
    # A character cut by the end of the sample: end at the last line break, or else forgive a
    # last incomplete character (at most two bytes in these encodings).
    my $forgiven = 0;
    if ($cut) {
        my $lastBreak = $bytes =~ /.*[\r\n]/s ? $+[0] : 0;
        if ($lastBreak > 0) {
            $bytes = substr($bytes, 0, $lastBreak);
        } else {
            $forgiven = 2;
        }
    }
    return 'UTF-8' if defined strict_decode('UTF-8', $bytes, $forgiven ? 3 : 0);
    my $cp932 = strict_decode('cp932', $bytes, $forgiven);
    # CP932 reads 80, A0 and FD to FF as U+0080 and private-use characters; in text those bytes
    # are MacJapanese's backslash, no-break space, ©, ™ and …. (U+0080 is looked for apart: a
    # class that holds it and the others is tried at every character, several times slower.)
    $cp932 = undef if defined $cp932 && ($cp932 =~ /[\x{F8F0}-\x{F8F3}]/ || index($cp932, "\x{80}") >= 0);
    my $macJapanese = strict_decode('MacJapanese', $bytes, $forgiven);
    # Trying again with the user-defined area replaced can only change the answer where that area
    # is used: bytes CP932 reads hold it exactly where CP932 gave U+E000 to U+E757 (the two read
    # characters at the same places), so those are not walked again character by character.
    $macJapanese //= strict_decode('MacJapanese', with_user_area_as_kana($bytes), $forgiven)
        if !defined $cp932 || $cp932 =~ /[\x{E000}-\x{E757}]/;
    return 'ShiftJIS' if defined $cp932 && defined $macJapanese;
    return 'CP932' if defined $cp932;
    return 'MacJapanese' if defined $macJapanese;
    return 'EUC-JP' if defined strict_decode('euc-jp', $bytes, $forgiven);
    return CANNOT_GUESS;
}

# The bytes with every code of the user-defined area that CP932 shares (lead bytes F0 to F9)
# replaced by a code that Encode's MacJapanese knows: the program reads that area in MacJapanese
# as CP932 does, Encode leaves it out. (Lead bytes FA to FC stay: in CP932 they are IBM kanji,
# which tell a CP932 file.) Characters are taken one by one from the start, so a trail byte is
# never read as a lead byte.
sub with_user_area_as_kana {
    my ($bytes) = @_;
    $bytes =~ s/([\x81-\x9F\xE0-\xFC][\x40-\x7E\x80-\xFC]|[\x00-\x80\xA0-\xDF\xFD-\xFF])/
        length($1) == 2 && ord($1) >= 0xF0 && ord($1) <= 0xF9 ? "\x82\xA0" : $1/ge;
    return $bytes;
}

# The decoded text, or undef when the bytes are not all valid in the encoding; up to $forgiven
# bytes at the end may be dropped to make them valid.
sub strict_decode {
    my ($encoding, $bytes, $forgiven) = @_;
    for my $drop (0 .. $forgiven) {
        last if $drop > 0 && $drop >= length $bytes;
        my $rest = substr($bytes, 0, length($bytes) - $drop);
        # Some decoders leave an incomplete last character in $rest instead of failing.
        my $text = eval { Encode::decode($encoding, $rest, Encode::FB_CROAK) };
        return $text if defined $text && $rest eq '';
    }
    return;
}
