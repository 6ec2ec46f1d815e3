#!/usr/bin/env bash
# Writes the pictures that the picture tests decode, with ImageMagick's convert.
#   make-pictures.sh OUTDIR
# The 4x2 test picture, row by row:  red   lime    blue     white
#                                    black yellow  #808080  #102030
set -euo pipefail

out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

convert -size 4x2 xc:red \
    -fill lime -draw "point 1,0" -fill blue -draw "point 2,0" -fill white -draw "point 3,0" \
    -fill black -draw "point 0,1" -fill yellow -draw "point 1,1" \
    -fill "#808080" -draw "point 2,1" -fill "#102030" -draw "point 3,1" base.ppm
convert base.ppm BMP3:rgb24.bmp                          # 24 bits per pixel, bottom up
convert base.ppm -type Palette BMP3:palette.bmp          # colour table
convert base.ppm -type Palette -compress RLE BMP3:rle8.bmp  # RLE8
convert -size 4x2 xc:white -fill black -draw "point 0,0" -draw "point 3,1" \
    -type Bilevel BMP3:mono.bmp                          # 1 bit per pixel
# The last pixel half-transparent blue.
convert base.ppm -alpha set -fill "rgba(0,0,255,0.5)" -draw "color 3,1 replace" \
    -define png:color-type=6 rgba.png
convert rgba.png BMP:rgba32.bmp                          # 32 bits with an alpha mask
convert rgba.png icon.ico                                # 32-bit image with its mask
convert rgba.png -scale 256x256 icon256.ico              # 256 x 256: stored as a PNG
convert -size 16x16 xc:"#3366CC" -quality 95 solid.jpg
convert -size 16x16 xc:"#3366CC" -colorspace Gray -quality 95 gray.jpg
rm base.ppm

# A page with every value type and a PNG, a JPEG, a bitmap and an icon, for qordialog.
cat >page.dialog <<'PAGE'
object Page: TTestForm
  Caption = 'Pictures'#13#10'page'
  ClientWidth = int16(400)
  Color = clBtnFace
  Font.Style = [fsBold]
  ActiveControl = Png
  object Png: TTestImage
    Picture.Data = picture(TPNGImage, 'rgba.png')
  end
  object Jpeg: TTestImage
    Picture.Data = picture(TJPEGImage, 'solid.jpg')
  end
  object Bmp: TTestImage
    Picture.Data = picture(TBitmap, 'rle8.bmp')
  end
  object Ico: TTestImage
    Picture.Data = picture(TIcon, 'icon.ico')
  end
  object Numbers: TTestNumbers
    Ratio = 1.25
    Price = currency(-12.3456)
    When = date(45000.5)
    Big = 5000000000
    Data = {00 01 FE FF}
    Count = single(2.5)
    Nothing = null
    Extra = (1 int32(2) wide('w') utf8('u') long('l') nil True False [a] <item end> double(0.5))
  end
end
PAGE
