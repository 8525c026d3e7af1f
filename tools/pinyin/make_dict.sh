#!/usr/bin/env bash
# Regenerates src_components/Olbrecht/dict.txt, the initials converter's data:
# one line per initial letter (lower case, a to z), the letter first and then
# every character whose first listed reading starts with it, in code point
# order, UTF-8, no spaces.
#
# Origin of the readings: pinyin_dict.go of the Debian package
# golang-github-mozillazg-go-pinyin-dev (go-pinyin by mozillazg, MIT licence;
# its table comes from github.com/mozillazg/pinyin-data), about 41,000
# characters. The package is fetched with `apt-get download` and unpacked with
# `dpkg-deb -x`; no Go toolchain is needed. The output is committed so that
# the build never downloads anything.
#
# Usage: tools/pinyin/make_dict.sh [output file]
#   PINYIN_PACKAGE_VERSION pins the package version (default: the one the
#   committed dict.txt was made from; "candidate" takes apt's candidate).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/src_components/Olbrecht/dict.txt}
package=golang-github-mozillazg-go-pinyin-dev
version=${PINYIN_PACKAGE_VERSION:-0.19.0+ds.1-1+b6}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ "$version" = candidate ]; then
  apt-get download "$package" >/dev/null
else
  apt-get download "$package=$version" >/dev/null
fi
dpkg-deb -x "$package"_*.deb pkg
source_file=$(find pkg -name pinyin_dict.go | head -n 1)
[ -n "$source_file" ] || { echo "pinyin_dict.go not found in $package" >&2; exit 1; }

perl -CSD -MEncode -MUnicode::Normalize - "$source_file" > "$work/dict.txt" <<'PERL'
use strict;
use warnings;

my $source = shift @ARGV;
open(my $in, '<:encoding(UTF-8)', $source) or die "$source: $!\n";
my (%letterOf, %lines);
while (my $line = <$in>) {
    # 0x4E2D: "zhōng,zhòng",  -> the first reading decides
    next unless $line =~ /^\s*0x([0-9A-Fa-f]+):\s*"([^",]+)/;
    my ($code, $reading) = (hex $1, $2);
    my $first = lc substr(NFD($reading), 0, 1);   # drops tone marks: a, n, m ...
    next unless $first =~ /^[a-z]$/;
    next if $code < 0x80;
    $letterOf{$code} = $first;
    push @{ $lines{$first} }, $code;
}
close $in;

# Every GB2312 hanzi (rows 16 to 87) must get a letter.
my @missing;
for my $row (0xB0 .. 0xF7) {
    for my $cell (0xA1 .. 0xFE) {
        my $char = decode('euc-cn', pack('CC', $row, $cell), Encode::FB_QUIET);
        next unless length $char;
        push @missing, sprintf('%X%X', $row, $cell) unless exists $letterOf{ord $char};
    }
}
die "GB2312 characters without a reading: @missing\n" if @missing;

for my $letter (sort keys %lines) {
    print $letter, join('', map { chr } sort { $a <=> $b } @{ $lines{$letter} }), "\n";
}
PERL

mv "$work/dict.txt" "$out"
echo "wrote $out ($(wc -l < "$out") lines) from $package $(dpkg-deb -f "$package"_*.deb Version)"
