#!/usr/bin/env bash
# Makes the four built-in ringtones with Debian's sox, espeak-ng and lame:
#   bell.mp3    a small bell struck twice           (ID3v2.4 tag)
#   voice.mp3   "时间到了" spoken twice               (ID3v2.4 tag)
#   piano1.mp3  a rising piano arpeggio             (ID3v2.4 tag)
#   piano2.mp3  a short piano phrase                (no tag: starts with a frame header)
# Usage: make_ringtones.sh [OUTPUT_DIR]   (default: the folder of this script)
# Repeatable: sox runs with -R, so the same tools give the same bytes.
set -euo pipefail

out=${1:-$(dirname "${BASH_SOURCE[0]}")}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in sox espeak-ng lame python3; do
  command -v "$tool" >/dev/null || { echo "make_ringtones: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

RATE=44100

# sine FILE FREQ SECONDS GAIN_DB: a partial that dies away over its length.
sine() {
  sox -R -n -r $RATE -c 1 -b 16 "$1" synth "$3" sine "$2" gain "$4" fade l 0.003 "$3" "$3"
}

# bell_strike FILE: one strike; the partials of a free bar (1, 2.76, 5.40, 8.93) over A5.
bell_strike() {
  sine p1.wav 880 1.8 -1
  sine p2.wav 2429 1.0 -7
  sine p3.wav 4752 0.5 -13
  sine p4.wav 7858 0.3 -19
  sox -R -m p1.wav p2.wav p3.wav p4.wav "$1"
}

# piano_note FILE FREQ SECONDS: a plucked string with a sine body and its octave.
piano_note() {
  sox -R -n -r $RATE -c 1 -b 16 s.wav synth "$3" pluck "$2" fade l 0.002 "$3" "$3"
  sine b.wav "$2" "$3" -4
  sine o.wav "$(awk "BEGIN { print $2 * 2 }")" "$3" -14
  sox -R -m s.wav b.wav o.wav "$1"
}

# phrase FILE "START:FREQ:SECONDS ...": notes mixed at their start times.
phrase() {
  local file=$1 notes=() i=0 note start freq len
  for note in $2; do
    IFS=: read -r start freq len <<<"$note"
    piano_note "n$i.raw.wav" "$freq" "$len"
    sox -R "n$i.raw.wav" "n$i.wav" pad "$start" 0
    notes+=("n$i.wav")
    i=$((i + 1))
  done
  sox -R -m "${notes[@]}" "$file" norm -1
}

# encode WAV MP3: mono, 56 kbit/s (ample for these synthesised tones and the
# spoken phrase, and keeps the product under 1.3 MB); lame writes no tag of its own.
encode() {
  lame --quiet --noreplaygain -m m -b 56 "$1" "$2"
}

# tag MP3 TITLE: puts an ID3v2.4 tag (UTF-8 title and artist) in front of the audio.
tag() {
  python3 - "$1" "$2" <<'PY'
import sys

def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])

def frame(name, text):
    data = b"\x03" + text.encode("utf-8")
    return name.encode("ascii") + syncsafe(len(data)) + b"\x00\x00" + data

path, title = sys.argv[1], sys.argv[2]
frames = frame("TIT2", title) + frame("TPE1", "Marlo倒计时")
with open(path, "rb") as f:
    audio = f.read()
with open(path, "wb") as f:
    f.write(b"ID3\x04\x00\x00" + syncsafe(len(frames)) + frames + audio)
PY
}

# The bell: two strikes, 0.45 s apart.
bell_strike strike.wav
sox -R strike.wav strike2.wav pad 0.45 0
sox -R -m strike.wav strike2.wav bell.wav norm -1
encode bell.wav bell.mp3
tag bell.mp3 "铃声"

# The voice: "时间到了" twice, from espeak-ng's Mandarin voice fed with pinyin.
espeak-ng -v cmn-latn-pinyin -s 135 -w speech.wav "shi2 jian1 dao4 le5. shi2 jian1 dao4 le5."
sox -R speech.wav -r $RATE -b 16 voice.wav gain -n -1 pad 0.1 0.3
encode voice.wav voice.mp3
tag voice.mp3 "人声"

# Piano 1: C5 E5 G5 rising to a held C6.
phrase piano1.wav "0:523.25:1.2 0.22:659.26:1.2 0.44:783.99:1.2 0.66:1046.50:1.8"
encode piano1.wav piano1.mp3
tag piano1.mp3 "钢琴1"

# Piano 2: G4 C5 E5 G5 E5 C5, then a C major chord.
phrase piano2.wav "0:392.00:0.9 0.3:523.25:0.9 0.6:659.26:0.9 0.9:783.99:0.9 1.2:659.26:0.9 1.5:523.25:0.9 1.8:523.25:1.8 1.8:659.26:1.8 1.8:783.99:1.8 1.8:1046.50:1.8"
encode piano2.wav piano2.mp3

mv -f bell.mp3 voice.mp3 piano1.mp3 piano2.mp3 "$out/"
