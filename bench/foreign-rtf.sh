#!/bin/sh
# Makes a folder of RTF documents that other writers produce (LibreOffice, pandoc and, where
# installed, AbiWord and wvRTF) from made-up texts in many scripts and from HTML manuals that
# Debian ships, puts LibreOffice's own plain text of each RTF beside it, and prints how many
# our reader reads identically (build/tarvel-rtfcompare). Nothing of it is kept in the project.
# Usage: bench/foreign-rtf.sh FOLDER [BUILD]     (needs soffice and pandoc; BUILD: build/)
set -eu
out=${1:?usage: foreign-rtf.sh FOLDER [BUILD]}
src=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$src/build}
command -v soffice >/dev/null && command -v pandoc >/dev/null || {
    echo "foreign-rtf.sh needs soffice (libreoffice-writer-nogui) and pandoc" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out/src" "$out/work"
export HOME="$out/work"   # LibreOffice's profile lives here, apart from anyone else's

# One document per language: a heading, running text with emphasis, a link, a footnote, a
# bulleted and a numbered list and a small table, all in the language's own script.
sample() {   # name lang title sentence1 sentence2 item1 item2 note
    cat > "$out/src/$1.md" <<DOC
---
lang: $2
title: $3
---

# $3

$4 *$5* [$6](http://example.org/$1).[^1]

- $6
- $7
    - $5

1. $6
2. $7

| $6 | $7 |
|----|----|
| $4 | 1 |

$5

[^1]: $8
DOC
}
sample cs cs-CZ "Zpráva o počasí" "Dnešní počasí je krásné a děti si hrají na zahradě." "Řeka teče pod starým mostem." "Jablka" "Hrušky a švestky" "Poznámka pod čarou."
sample pl pl-PL "Prognoza" "Wczoraj padał deszcz, a dziś świeci słońce nad łąką." "Żółw idzie powoli." "Jabłka" "Gruszki i śliwki" "Przypis dolny."
sample hu hu-HU "Időjárás" "Az őszi szél fúj, és a fák levelei hullanak." "Öt űrhajós ült a hűvös szobában." "Alma" "Körte és szilva" "Lábjegyzet."
sample ru ru-RU "Погода" "Сегодня тёплый день, и дети гуляют в парке." "Ёжик бежит по тропинке." "Яблоки" "Груши и сливы" "Сноска внизу."
sample de de-DE "Wetterbericht" "Die Straße führt über die Brücke zum alten Schloß." "Größere Äpfel fallen später." "Äpfel" "Birnen und Pflaumen" "Eine Fußnote."
sample fr fr-FR "Météo" "L’été dernier, nous sommes allés à la mer « bleue »." "Où est la forêt ?" "Pommes" "Poires et prunes" "Une note de bas de page."
sample el el-GR "Ο καιρός" "Σήμερα ο καιρός είναι ωραίος και τα παιδιά παίζουν στον κήπο." "Ψηλά βουνά, ξερά φύλλα." "Μήλα" "Αχλάδια και δαμάσκηνα" "Υποσημείωση."
sample tr tr-TR "Hava durumu" "Bugün hava çok güzel, çocuklar bahçede oynuyor." "Işıklı ağaçlar İstanbul’da." "Elmalar" "Armut ve erik" "Dipnot."
sample he he-IL "מזג האוויר" "היום מזג האוויר יפה והילדים משחקים בגן." "הנהר זורם מתחת לגשר." "תפוחים" "אגסים ושזיפים" "הערת שוליים."
sample ar ar-SA "الطقس" "الطقس جميل اليوم والأطفال يلعبون في الحديقة." "النهر يجري تحت الجسر." "تفاح" "كمثرى وخوخ" "حاشية سفلية."
sample lt lt-LT "Orai" "Šiandien graži diena, vaikai žaidžia sode." "Ąžuolas auga prie ežero." "Obuoliai" "Kriaušės ir slyvos" "Išnaša."
sample lv lv-LV "Laikapstākļi" "Šodien ir silta diena, un bērni spēlējas dārzā." "Ūdens tek zem tilta." "Āboli" "Bumbieri un plūmes" "Zemsvītras piezīme."
sample vi vi-VN "Thời tiết" "Hôm nay trời đẹp và trẻ em đang chơi trong vườn." "Dòng sông chảy dưới cây cầu." "Táo" "Lê và mận" "Chú thích cuối trang."
sample th th-TH "สภาพอากาศ" "วันนี้อากาศดีและเด็กๆ กำลังเล่นอยู่ในสวน" "แม่น้ำไหลใต้สะพาน" "แอปเปิล" "ลูกแพร์และลูกพลัม" "เชิงอรรถ"
sample ja ja-JP "天気予報" "今日は天気が良くて、子供たちは庭で遊んでいます。" "川は橋の下を流れます。" "りんご" "梨とすもも" "脚注です。"
sample zhcn zh-CN "天气预报" "今天天气很好，孩子们在花园里玩。" "河水在桥下流过。" "苹果" "梨和李子" "脚注。"
sample zhtw zh-TW "天氣預報" "今天天氣很好，孩子們在花園裡玩。" "河水在橋下流過。" "蘋果" "梨和李子" "腳註。"
sample ko ko-KR "일기 예보" "오늘은 날씨가 좋아서 아이들이 정원에서 놀고 있습니다." "강물이 다리 아래로 흐릅니다." "사과" "배와 자두" "각주입니다."
sample mixed en-GB "Many scripts" "English, Ελληνικά, Русский, Čeština, Türkçe, עברית, العربية, ไทย, 日本語, 中文, 한국어." "Tabs	and  blanks — dashes – and “quotes”." "One" "Two" "Note."

# Ordinary documentation that Debian ships as HTML.
n=0
for html in /usr/share/doc/bc/bc.html /usr/share/doc/base-passwd/users-and-groups.html \
            /usr/share/doc/fontconfig/fontconfig-user.html /usr/share/doc/bzip2/manual.html \
            /usr/share/doc/python3/python-policy.html /usr/share/doc/zlib1g-dev/examples/zlib_how.html \
            /usr/share/doc/libffi8/html/Introduction.html /usr/share/doc/libffi8/html/The-Basics.html \
            /usr/share/doc/libffi8/html/Primitive-Types.html /usr/share/doc/libffi8/html/Structures.html; do
    [ -f "$html" ] || continue
    n=$((n + 1))
    cp "$html" "$out/src/doc$n.html"
done

cd "$out/src"
for md in *.md; do
    base=${md%.md}
    pandoc -s "$md" -o "$base.odt"
    pandoc -s "$md" -o "$base.docx"
    pandoc -s "$md" -o "$base.html"
    pandoc -s "$md" -t rtf -o "../pandoc-$base.rtf"
done
for html in doc*.html; do
    [ -f "$html" ] || continue
    pandoc -s "$html" -t rtf -o "../pandoc-${html%.html}.rtf"
    pandoc -s "$html" -o "${html%.html}.odt"
done
# LibreOffice writes RTF from its own documents and from HTML, and Word 97 files for wvRTF.
soffice --headless --convert-to rtf --outdir "$out/work/odt" ./*.odt >/dev/null 2>&1
soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$out/work/html" ./*.html >/dev/null 2>&1
soffice --headless --convert-to rtf --outdir "$out/work/docx" ./*.docx >/dev/null 2>&1
for f in "$out"/work/odt/*.rtf; do cp "$f" "$out/lo-$(basename "$f")"; done
for f in "$out"/work/docx/*.rtf; do cp "$f" "$out/lodocx-$(basename "$f")"; done
for f in "$out"/work/html/*.rtf; do cp "$f" "$out/lohtml-$(basename "$f")"; done
if command -v wvRTF >/dev/null; then
    soffice --headless --convert-to doc --outdir "$out/work/doc" ./*.odt >/dev/null 2>&1
    for f in "$out"/work/doc/*.doc; do
        wvRTF "$f" > "$out/wv-$(basename "${f%.doc}").rtf" 2>/dev/null || rm -f "$out/wv-$(basename "${f%.doc}").rtf"
    done
fi
if command -v abiword >/dev/null; then
    for f in ./*.odt; do
        abiword --to=rtf --to-name="$out/abi-${f#./}.rtf" "$f" >/dev/null 2>&1 || true
    done
fi

# The word processor's own plain text of every RTF file.
cd "$out"
soffice --headless --convert-to "txt:Text (encoded):UTF8" --outdir "$out" ./*.rtf >/dev/null 2>&1
"$build/tarvel-rtfcompare" "$out"
