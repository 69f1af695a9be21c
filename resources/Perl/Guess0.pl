# Tells whether a file is in a Unicode form: UTF-32 or UTF-16 without a byte-order mark (told by
# where its NUL bytes fall), ASCII or UTF-8. Prints one encoding name, or nothing when it cannot tell.
#
# Run as: perl Guess0.pl FILE. FILE is only ever opened as a path. Only the first MiB is read; a
# character cut at the end of that sample is dropped before deciding. Never prints a line break.
use strict;
use warnings;
use Encode ();

use constant SAMPLE_SIZE => 1 << 20;

binmode STDOUT;    # the name leaves as bytes, whatever PERL_UNICODE asks
exit 1 unless @ARGV == 1;
my ($sample, $cut) = read_sample($ARGV[0]);
exit 1 unless defined $sample;
my $name = guess($sample, $cut);
print $name if defined $name;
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
    return wide_form($bytes, $cut) if index($bytes, "\0") >= 0;
    # Other control bytes (a stray bell or SOH) are characters of ASCII and UTF-8 text: they do not
    # make a file binary, only a failed decoding does.
    return if $bytes =~ /\e(?:\$[\@B]|\$\(D|\([BJI])/;            # ISO-2022-JP: for the Japanese tests
    return 'ASCII' if $bytes !~ /[\x80-\xFF]/;
    $bytes = trim_utf8($bytes) if $cut;
    return 'UTF-8' if defined strict_decode('UTF-8', $bytes);
    return;
}

# A sample holding NUL bytes: UTF-32 in either order, else UTF-16 in the order whose high bytes
# are the NULs (ASCII characters and line breaks put them there).
sub wide_form {
    my ($bytes, $cut) = @_;
    if (length($bytes) % 4 == 0) {
        for my $form ('UTF-32LE', 'UTF-32BE') {
            my $text = strict_decode($form, $bytes);
            return $form if defined $text && plausible($text, 1);
        }
    }
    my $length = length($bytes);
    my $nulsAtEven = (($bytes | ("\0\xFF" x (($length + 1) >> 1))) =~ tr/\0//);
    my $nulsAtOdd = ($bytes =~ tr/\0//) - $nulsAtEven;
    return if $nulsAtEven == $nulsAtOdd;
    my $form = $nulsAtOdd > $nulsAtEven ? 'UTF-16LE' : 'UTF-16BE';
    $bytes = trim_utf16($bytes, $form eq 'UTF-16LE') if $cut;
    return if length($bytes) % 2;
    my $text = strict_decode($form, $bytes);
    return $form if defined $text && plausible($text, 0);
    return;
}

# Text has no NUL and no control characters but tab, line breaks, form feed, SUB and ESC, and no
# noncharacter U+FFFE/U+FFFF. Planes 4 to 13 hold no characters at all: UTF-16 read as UTF-32
# lands there.
sub plausible {
    my ($text, $wide) = @_;
    return 0 if $text =~ /[\x00-\x08\x0E-\x19\x1C-\x1F\x{FFFE}\x{FFFF}]/;
    return 0 if $wide && $text =~ /[\x{40000}-\x{DFFFF}]/;
    return 1;
}

# The decoded text, or undef when the bytes are not all valid in the encoding.
sub strict_decode {
    my ($encoding, $bytes) = @_;
    my $rest = $bytes;
    my $text = eval { Encode::decode($encoding, $rest, Encode::FB_CROAK) };
    return defined $text && $rest eq '' ? $text : undef;
}

# Drops a UTF-8 sequence cut by the end of the sample.
sub trim_utf8 {
    my ($bytes) = @_;
    my $end = length $bytes;
    my $start = $end - 1;
    $start-- while $start >= 0 && $end - $start <= 3 && (ord(substr($bytes, $start, 1)) & 0xC0) == 0x80;
    return $bytes if $start < 0;
    my $lead = ord(substr($bytes, $start, 1));
    my $need = $lead >= 0xF0 ? 4 : $lead >= 0xE0 ? 3 : $lead >= 0xC0 ? 2 : 1;
    return $end - $start < $need ? substr($bytes, 0, $start) : $bytes;
}

# Drops an odd last byte and a high surrogate whose partner lies beyond the sample.
sub trim_utf16 {
    my ($bytes, $little) = @_;
    $bytes = substr($bytes, 0, length($bytes) - 1) if length($bytes) % 2;
    return $bytes if length($bytes) < 2;
    my $unit = unpack($little ? 'v' : 'n', substr($bytes, -2));
    return $unit >= 0xD800 && $unit <= 0xDBFF ? substr($bytes, 0, length($bytes) - 2) : $bytes;
}
