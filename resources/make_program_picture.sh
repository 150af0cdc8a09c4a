#!/bin/sh
# Draws the program's picture (100 x 150): a gold arch with a crescent and a
# star over a deep green ground. Needs ImageMagick; the arches are drawn
# as line segments, since its polylines close themselves when stroked.
set -e
cd "$(dirname "$0")"
convert -size 100x150 gradient:'#2f6b5e'-'#123a33' \
  -fill none -stroke '#d9b45a' -strokewidth 3 \
  -draw "line 18.0,140.0 18.0,70.0 line 18.0,70.0 18.2,63.2 line 18.2,63.2 18.9,56.8 line 18.9,56.8 20.0,50.8 line 20.0,50.8 21.6,45.1 line 21.6,45.1 23.6,39.9 line 23.6,39.9 26.0,35.0 line 26.0,35.0 28.9,30.5 line 28.9,30.5 32.2,26.4 line 32.2,26.4 36.0,22.8 line 36.0,22.8 40.2,19.4 line 40.2,19.4 44.9,16.5 line 44.9,16.5 50.0,14.0 line 50.0,14.0 55.1,16.5 line 55.1,16.5 59.8,19.4 line 59.8,19.4 64.0,22.8 line 64.0,22.8 67.8,26.4 line 67.8,26.4 71.1,30.5 line 71.1,30.5 74.0,35.0 line 74.0,35.0 76.4,39.9 line 76.4,39.9 78.4,45.1 line 78.4,45.1 80.0,50.8 line 80.0,50.8 81.1,56.8 line 81.1,56.8 81.8,63.2 line 81.8,63.2 82.0,70.0 line 82.0,70.0 82.0,140.0" \
  -stroke '#d9b45a' -strokewidth 1.5 \
  -draw "line 28.0,140.0 28.0,74.0 line 28.0,74.0 28.2,68.8 line 28.2,68.8 28.6,63.9 line 28.6,63.9 29.4,59.2 line 29.4,59.2 30.4,54.9 line 30.4,54.9 31.8,50.8 line 31.8,50.8 33.5,47.0 line 33.5,47.0 35.5,43.5 line 35.5,43.5 37.8,40.2 line 37.8,40.2 40.4,37.2 line 40.4,37.2 43.3,34.6 line 43.3,34.6 46.5,32.1 line 46.5,32.1 50.0,30.0 line 50.0,30.0 53.5,32.1 line 53.5,32.1 56.7,34.6 line 56.7,34.6 59.6,37.2 line 59.6,37.2 62.2,40.2 line 62.2,40.2 64.5,43.5 line 64.5,43.5 66.5,47.0 line 66.5,47.0 68.2,50.8 line 68.2,50.8 69.6,54.9 line 69.6,54.9 70.6,59.2 line 70.6,59.2 71.4,63.9 line 71.4,63.9 71.8,68.8 line 71.8,68.8 72.0,74.0 line 72.0,74.0 72.0,140.0" \
  -stroke none -fill '#e8c76e' -draw "circle 50,70 50,52" \
  -fill '#22554b' -draw "circle 57,66 57,50" \
  -fill '#e8c76e' \
  -draw "polygon 40,100 43,107 50,107 44,111 47,118 40,114 33,118 36,111 30,107 37,107" \
  -fill '#e8c76e' -draw "polygon 60,100 63,107 70,107 64,111 67,118 60,114 53,118 56,111 50,107 57,107" \
  -stroke '#d9b45a' -strokewidth 2 -draw "line 10,140 90,140" \
  -depth 8 -strip program_picture.png
