# A first test for the Japanese encodings with Encode::Guess: EUC-JP, Shift JIS (printed "ShiftJIS":
# the user then says CP932 or MacJapanese), ISO-2022-JP, also ASCII and UTF-8. Prints one encoding
# name, or nothing when the guess is ambiguous or finds nothing.
#
# Run as: perl Guess1.pl FILE. FILE is only ever opened as a path. Only the first MiB is read; when
# the file is longer, the sample ends at its last line break so that no character is cut (a
# sample without one gives nothing). Never prints a line break.
use strict;
use warnings;
use Encode ();
use Encode::Guess ();

use constant SAMPLE_SIZE => 1 << 20;

# Encode::Guess's names, and the names printed for them.
my %printed = (
    'ascii'        => 'ASCII',
    'utf8'         => 'UTF-8',
    'utf-8-strict' => 'UTF-8',
    'euc-jp'       => 'EUC-JP',
    'shiftjis'     => 'ShiftJIS',
    '7bit-jis'     => 'ISO-2022-JP',
);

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
    # A NUL means binary data (the wide Unicode forms are Guess0's). Other control bytes are
    # characters of every encoding tried here and never part of a multi-byte character: a stray
    # one is text, and the decoding decides.
    return if index($bytes, "\0") >= 0;
    if ($cut) {
        # Without a line break there is no telling where the last whole character ends: Guess2
        # decides such a file.
        return unless $bytes =~ /.*[\r\n]/s;
        $bytes = substr($bytes, 0, $+[0]);
    }
    return if $bytes eq '';
    # The Unicode forms told by NUL bytes and marks are Guess0's.
    local $Encode::Guess::NoUTFAutoGuess = 1;
    my $found = Encode::Guess::guess_encoding($bytes, qw(euc-jp shiftjis 7bit-jis));
    return unless ref $found;
    my $name = $printed{ $found->name };
    return unless defined $name;
    # Encode::Guess settles on the first line that only one encoding reads: the whole sample must
    # read in it too.
    if ($name eq 'ASCII') {
        return if $bytes =~ /[\x80-\xFF]/;
    } elsif ($name eq 'ISO-2022-JP') {
        return if $bytes =~ /[\x80-\xFF]/ || $bytes !~ /\e\$[\@B]/;
    } else {
        return unless reads_as($name eq 'UTF-8' ? 'UTF-8' : $found->name, $bytes);
    }
    return $name;
}

sub reads_as {
    my ($encoding, $bytes) = @_;
    my $rest = $bytes;
    my $text = eval { Encode::decode($encoding, $rest, Encode::FB_CROAK) };
    return defined $text && $rest eq '';
}
