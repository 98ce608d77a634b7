#!/bin/sh
# Draws the manager's bitmaps with ImageMagick into this folder as uncompressed 24-bit BMP files
# named by resource number. The BMP files are committed; run this again only to change a picture.
# One style: 32 x 32 on the button face grey, black outlines, flat navy, teal and yellow fills.
set -eu
cd "$(dirname "$0")"
face='#C0C0C0'
icon() { # number, draw commands...
  n=$1; shift
  convert -size 32x32 "xc:$face" -stroke black -strokewidth 1 "$@" -type TrueColor "BMP3:$n.bmp"
}

# 128: the application: an access point box with two antennas and its lamps.
icon 128 -fill '#000080' -draw 'rectangle 4,16 27,27' -draw 'line 9,16 6,3' -draw 'line 22,16 25,3' \
  -fill '#00FF00' -draw 'rectangle 8,21 10,23' -fill '#FFFF00' -draw 'rectangle 13,21 15,23' \
  -fill '#00FFFF' -draw 'rectangle 18,21 20,23'
# 141: encryption: a padlock.
icon 141 -fill none -strokewidth 3 -stroke '#404040' -draw 'arc 9,3 23,19 180,360' -draw 'line 9,11 9,15' \
  -draw 'line 23,11 23,15' -strokewidth 1 -stroke black -fill '#FFFF00' -draw 'rectangle 6,14 26,29' \
  -fill black -draw 'rectangle 15,19 17,25'
# 142: apply: a green tick on a sheet.
icon 142 -fill white -draw 'rectangle 6,3 25,28' -fill none -stroke '#008000' -strokewidth 4 \
  -draw 'polyline 9,16 14,22 23,9'
# 143: configuration: a sheet with lines and a gear-like wheel.
icon 143 -fill white -draw 'rectangle 3,3 20,28' -draw 'line 6,8 17,8' -draw 'line 6,12 17,12' -draw 'line 6,16 13,16' \
  -fill '#008080' -draw 'circle 22,21 29,21' -fill '#C0C0C0' -draw 'circle 22,21 24,21'
# 144: bridge: two antenna masts joined by a wave.
icon 144 -fill '#000080' -draw 'rectangle 2,20 9,29' -draw 'rectangle 22,20 29,29' -draw 'line 5,20 5,8' \
  -draw 'line 26,20 26,8' -fill none -stroke '#008080' -strokewidth 2 -draw 'bezier 7,9 16,2 16,2 24,9'
# 145: connect: a plug going into a socket.
icon 145 -fill '#000080' -draw 'rectangle 2,11 13,21' -draw 'line 13,16 13,16' -fill '#FFFF00' \
  -draw 'rectangle 13,13 17,14' -draw 'rectangle 13,18 17,19' -fill '#008080' -draw 'rectangle 19,9 29,23' \
  -fill black -draw 'rectangle 22,13 24,14' -draw 'rectangle 22,18 24,19'
# 146: MAC address filter: a funnel over a list.
icon 146 -fill white -draw 'rectangle 3,18 28,29' -draw 'line 6,22 25,22' -draw 'line 6,26 25,26' \
  -fill '#008080' -draw 'polygon 3,3 28,3 19,11 19,17 12,17 12,11'
# 147: find: a magnifying glass.
icon 147 -fill '#00FFFF' -strokewidth 2 -draw 'circle 12,12 12,3' -stroke '#804000' -strokewidth 4 -draw 'line 18,18 28,28'
# 148: password: a key.
icon 148 -fill '#FFFF00' -draw 'circle 9,16 9,9' -fill black -draw 'circle 8,16 8,14' -fill '#FFFF00' \
  -draw 'rectangle 15,14 29,18' -draw 'rectangle 23,18 25,22' -draw 'rectangle 27,18 29,23'
# 149: reload defaults: a circular arrow.
icon 149 -fill none -stroke '#000080' -strokewidth 4 -draw 'arc 5,5 27,27 60,360' -stroke black -strokewidth 1 \
  -fill '#000080' -draw 'polygon 20,14 30,14 25,22'
# 150: save: a diskette.
icon 150 -fill '#000080' -draw 'rectangle 3,3 28,28' -fill white -draw 'rectangle 8,4 23,13' \
  -fill '#C0C0C0' -draw 'rectangle 9,19 22,28' -fill '#000080' -draw 'rectangle 18,21 20,26'
# 152: advanced settings: three sliders.
icon 152 -fill '#000080' -draw 'line 4,8 27,8' -draw 'line 4,16 27,16' -draw 'line 4,24 27,24' \
  -fill '#FFFF00' -draw 'rectangle 8,5 12,11' -draw 'rectangle 19,13 23,19' -draw 'rectangle 12,21 16,27'

# 151: the scanning banner, 292 x 70 on yellow: a computer and the two lines of text.
convert -size 292x70 xc:'#FFFF00' -stroke black -strokewidth 1 \
  -fill '#C0C0C0' -draw 'rectangle 10,8 56,44' -fill '#000080' -draw 'rectangle 15,12 51,38' \
  -fill '#00FFFF' -draw 'line 19,17 35,17' -draw 'line 19,22 41,22' \
  -fill '#C0C0C0' -draw 'rectangle 27,44 39,50' -draw 'rectangle 6,50 60,62' -fill black -draw 'line 11,56 40,56' \
  -stroke none -fill black -font DejaVu-Sans-Bold -pointsize 17 -draw "text 76,30 'Scanning AP'" \
  -font DejaVu-Sans -pointsize 13 -draw "text 76,52 'Please wait a moment'" \
  -type TrueColor BMP3:151.bmp
