#!/usr/bin/perl
# Writes src/fileio/CodecTables.cpp: the CP932 and MacJapanese code tables as Perl Encode knows them.
#
#   perl tools/gen_codec_tables.pl > src/fileio/CodecTables.cpp
#
# For each encoding it records what every single byte and every two-byte code decodes to (strictly),
# the characters that several codes decode to together with the code Perl's encoder picks for them,
# and the characters Perl encodes that no code decodes to (one-way mappings). It stops with an error
# when the tables hold something the runtime cannot represent, so a changed Perl cannot slip through.
use strict;
use warnings;
use Encode ();

my %marker = (none => 0xFFFF, lead => 0xFFFE, sequence => 0xFFFD);

# The text of the bytes; undef when they are invalid; '' when they end in an incomplete character
# (Perl then decodes what comes before it and leaves the rest).
sub strict_decode {
    my ($enc, $bytes) = @_;
    my $rest = $bytes;
    my $text = eval { $enc->decode($rest, Encode::FB_CROAK) };
    return undef unless defined $text;
    return length($rest) ? '' : $text;
}

sub strict_encode {
    my ($enc, $text) = @_;
    my $copy = $text;
    my $bytes = eval { $enc->encode($copy, Encode::FB_CROAK) };
    return (defined $bytes && length $bytes) ? $bytes : undef;
}

sub code_of_bytes { my ($b) = @_; return length($b) == 1 ? ord($b) : unpack('n', $b); }

sub check_unit {
    my ($u, $where) = @_;
    die sprintf("%s decodes to U+%04X, outside the BMP\n", $where, $u) if $u > 0xFFFF;
    die sprintf("%s decodes to U+%04X, reserved as a marker\n", $where, $u)
        if ($u >= 0xD800 && $u <= 0xDFFF) || $u >= 0xFFFD;
}

sub build {
    my ($name) = @_;
    my $enc = Encode::find_encoding($name) or die "Perl Encode has no $name\n";
    my (@single, @rows, @sequences, %decodedBy);

    my $record = sub {
        my ($code, $text, $where) = @_;
        my @units = map { ord } split //, $text;
        check_unit($_, $where) for @units;
        if (@units == 1) {
            push @{ $decodedBy{ $units[0] } }, $code;
            return $units[0];
        }
        die "$where decodes to more than five characters\n" if @units > 5;
        push @sequences, [ $code, @units ];
        return $marker{sequence};
    };

    for my $b (0 .. 255) {
        my $text = strict_decode($enc, chr $b);
        my $where = sprintf('%s byte %02X', $name, $b);
        if (!defined $text) { $single[$b] = $marker{none}; }
        elsif ($text eq '') { $single[$b] = $marker{lead}; }
        else { $single[$b] = $record->($b, $text, $where); }
    }
    for my $lead (0 .. 255) {
        next unless $single[$lead] == $marker{lead};
        die sprintf("%s lead byte %02X below 0x80\n", $name, $lead) if $lead < 0x80;
        my @row = ($marker{none}) x 188;
        my $any = 0;
        for my $trail (0 .. 255) {
            my $code = $lead * 256 + $trail;
            my $text = strict_decode($enc, chr($lead) . chr($trail));
            next unless defined $text && length $text;
            my $where = sprintf('%s code %04X', $name, $code);
            die "$where: trail byte outside 40-7E, 80-FC\n"
                if $trail < 0x40 || $trail == 0x7F || $trail > 0xFC;
            $row[ $trail - ($trail < 0x80 ? 0x40 : 0x41) ] = $record->($code, $text, $where);
            $any = 1;
        }
        die sprintf("%s lead byte %02X has no code\n", $name, $lead) unless $any;
        push @rows, [ $lead, @row ];
    }

    my (@preferred, @oneWay);
    for my $u (0 .. 0x10FFFF) {
        next if $u >= 0xD800 && $u <= 0xDFFF;
        my $bytes = strict_encode($enc, chr $u);
        my $codes = $decodedBy{$u};
        if (!defined $bytes) {
            die sprintf("%s decodes to U+%04X but cannot encode it\n", $name, $u) if $codes;
            next;
        }
        die sprintf("%s encodes U+%04X outside the BMP\n", $name, $u) if $u > 0xFFFF;
        my $code = code_of_bytes($bytes);
        if (!$codes) { push @oneWay, [ $u, $code ]; next; }
        die sprintf("%s encodes U+%04X to %04X, which does not decode to it\n", $name, $u, $code)
            unless grep { $_ == $code } @$codes;
        push @preferred, [ $u, $code ] if @$codes > 1;
    }
    return { single => \@single, rows => \@rows, sequences => \@sequences,
             preferred => \@preferred, oneWay => \@oneWay };
}

sub hex4 { sprintf '0x%04X', $_[0] }

sub lines_of {
    my ($indent, @values) = @_;
    my @out;
    while (my @chunk = splice @values, 0, 12) { push @out, $indent . join(', ', map { hex4($_) } @chunk) . ','; }
    return join("\n", @out);
}

sub emit {
    my ($id, $t) = @_;
    my $s = "";
    $s .= "const char16_t ${id}Single[256] = {\n" . lines_of('    ', @{ $t->{single} }) . "\n};\n\n";
    $s .= "const LeadRow ${id}Rows[] = {\n";
    for my $row (@{ $t->{rows} }) {
        my ($lead, @units) = @$row;
        $s .= sprintf("    {0x%02X,\n     {\n", $lead) . lines_of('         ', @units) . "\n     }},\n";
    }
    $s .= "};\n\n";
    $s .= "const Sequence ${id}Sequences[] = {\n";
    for my $q (@{ $t->{sequences} }) {
        my ($code, @units) = @$q;
        $s .= sprintf("    {%s, %d, {%s}},\n", hex4($code), scalar @units, join(', ', map { hex4($_) } @units));
    }
    $s .= "    {0, 0, {}},\n" unless @{ $t->{sequences} };
    $s .= "};\n\n";
    for my $list ([ 'Preferred', $t->{preferred} ], [ 'OneWay', $t->{oneWay} ]) {
        my ($suffix, $entries) = @$list;
        $s .= "const EncodeEntry ${id}${suffix}[] = {\n";
        my @pairs = map { sprintf('{%s, %s}', hex4($_->[0]), hex4($_->[1])) } @$entries;
        while (my @chunk = splice @pairs, 0, 6) { $s .= '    ' . join(', ', @chunk) . ",\n"; }
        $s .= "    {0, 0},\n" unless @$entries;
        $s .= "};\n\n";
    }
    return $s;
}

sub data_of {
    my ($id, $t) = @_;
    my $n = sub { my ($k) = @_; scalar @{ $t->{$k} } };
    return "const CodecData k$id = {\n    ${id}Single,\n    ${id}Rows, " . $n->('rows') . ",\n    ${id}Sequences, "
        . $n->('sequences') . ",\n    ${id}Preferred, " . $n->('preferred') . ",\n    ${id}OneWay, "
        . $n->('oneWay') . ",\n};\n";
}

my %tables = (Cp932 => build('cp932'), MacJapanese => build('MacJapanese'));

print "// The CP932 and MacJapanese code tables, written by tools/gen_codec_tables.pl from Perl Encode "
    . "$Encode::VERSION.\n";
print "// Do not edit: run the script again.\n";
print "#include \"fileio/CodecTables.h\"\n\nnamespace CodecTables {\nnamespace {\n\n";
print emit($_, $tables{$_}) for sort keys %tables;
print "} // namespace\n\n";
print data_of($_, $tables{$_}), "\n" for sort keys %tables;
print "} // namespace CodecTables\n";
