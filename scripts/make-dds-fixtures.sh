#!/usr/bin/env bash
# Remakes the DDS test files of tests/bindings/jsb/manual/fixtures with Debian's ImageMagick,
# as an artist's tool would write them: 37 x 23 pixels (blocks cut at the right and bottom
# edges) in four flat quarters whose borders fall on block borders, so every block holds
# one colour and the decoded pixels stay within the format's own error of it; and a
# file with mip levels, as the tool writes for a square of a power of two.
# CI never runs this: the results are committed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fixtures="$root/tests/bindings/jsb/manual/fixtures"
convert=/usr/bin/convert
if [ ! -x "$convert" ]; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends imagemagick
fi

# quarters: top-left 16x12, top-right 21x12, bottom-left 16x11, bottom-right 21x11
quarters() {  # top-left top-right bottom-left bottom-right compression output
  "$convert" \( -size 16x12 "xc:$1" -size 21x12 "xc:$2" +append \) \
             \( -size 16x11 "xc:$3" -size 21x11 "xc:$4" +append \) -append \
             -define dds:compression="$5" -define dds:mipmaps=0 "$6"
}

mkdir -p "$fixtures"
quarters 'rgb(255,0,0)' 'rgb(0,255,0)' 'rgb(0,0,255)' 'rgb(255,255,255)' dxt1 "$fixtures/quarters-dxt1.dds"
for compression in dxt3 dxt5; do
  quarters 'rgba(255,0,0,1)' 'rgba(0,255,0,0.5)' 'rgba(0,0,255,0.75)' 'rgba(255,255,255,0.25)' "$compression" \
    "$fixtures/quarters-$compression.dds"
done
# A square of a power of two gets the tool's default full mip chain (32 x 32 down to 1 x 1).
"$convert" -size 32x32 'xc:rgb(0,0,255)' -define dds:compression=dxt1 "$fixtures/mipmapped-dxt1.dds"
echo "make-dds-fixtures: wrote quarters-dxt1.dds, quarters-dxt3.dds, quarters-dxt5.dds and mipmapped-dxt1.dds in $fixtures"
