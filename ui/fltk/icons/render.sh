#!/usr/bin/env bash
# Renders the PNG icons from the scalable drawing, tolvex.svg. The PNGs are
# committed, so a build needs no converter; run this after a change of the
# drawing. Needs rsvg-convert (Debian: librsvg2-bin). The 16 and 32 pixel
# icons stay the hand-drawn ones (tolvex_16.xpm, tolvex_32.xpm), which the
# window also shows and which are sharper at that size.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" tolvex.svg -o "tolvex_$size.png"
done
