#!/usr/bin/env bash
# Writes the pictures of the dialog gallery with ImageMagick's convert.
#   make-gallery-pictures.sh OUTDIR
# logo.png: a blue disc with a white ring on a transparent background (96 x 96, alpha);
# photo.jpg: a gradient from orange to blue with a darker band (160 x 96).
set -euo pipefail

out=$1
mkdir -p "$out"
convert -size 96x96 xc:none -fill "#2a6fdb" -draw "circle 48,48 48,4" \
    -fill none -stroke white -strokewidth 6 -draw "circle 48,48 48,24" \
    -define png:color-type=6 "$out/logo.png"
convert -size 160x96 gradient:"#ff9a3c-#3c6cff" -fill "rgba(0,0,0,0.3)" \
    -draw "rectangle 0,40 159,56" -quality 90 "$out/photo.jpg"
