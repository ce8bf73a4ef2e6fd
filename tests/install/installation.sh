#!/bin/sh
# The installed tree: the validators of the desktop entry and the AppStream
# file, then cmake --install into a fresh prefix, and there: every file in
# its place, the program starting its windowed part from libexec, the file
# type of NAME.MA, and a manual page without warnings that names every
# option of fibu --help.
# Arguments: the build folder, the source folder, the project version.
set -u
BAU=$1
QUELLE=$2
VERSION=$3
ID=ch.finanzbuchhaltung.fibu
FEHLER=0
falsch() {
    echo "FEHLER: $*" >&2
    FEHLER=1
}

ZIEL=$(mktemp -d "${TMPDIR:-/tmp}/fibu-installation-XXXXXX") || exit 1
trap 'rm -rf "$ZIEL"' EXIT
export HOME="$ZIEL/heim" XDG_CONFIG_HOME="$ZIEL/heim/.config" XDG_DATA_HOME="$ZIEL/heim/.local/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

for werkzeug in desktop-file-validate appstreamcli update-mime-database man; do
    command -v "$werkzeug" >/dev/null || falsch "$werkzeug fehlt (tools/testen.sh installiert es)"
done
[ "$FEHLER" -eq 0 ] || exit 1

echo "== Prüfer =="
desktop-file-validate "$QUELLE/data/$ID.desktop" || falsch "desktop-file-validate $ID.desktop"
appstreamcli validate --no-net --pedantic "$BAU/data/$ID.metainfo.xml" || falsch "appstreamcli validate"

echo "== cmake --install =="
cmake --install "$BAU" --prefix "$ZIEL/usr" >"$ZIEL/install.log" 2>&1 || {
    cat "$ZIEL/install.log" >&2
    falsch "cmake --install"
    exit 1
}
for datei in \
    bin/fibu \
    libexec/fibu/fibu-fenster \
    share/applications/$ID.desktop \
    share/metainfo/$ID.metainfo.xml \
    share/mime/packages/$ID.xml \
    share/icons/hicolor/scalable/apps/$ID.svg \
    share/icons/hicolor/16x16/apps/$ID.png \
    share/icons/hicolor/22x22/apps/$ID.png \
    share/icons/hicolor/24x24/apps/$ID.png \
    share/icons/hicolor/32x32/apps/$ID.png \
    share/icons/hicolor/48x48/apps/$ID.png \
    share/icons/hicolor/64x64/apps/$ID.png \
    share/icons/hicolor/128x128/apps/$ID.png \
    share/icons/hicolor/256x256/apps/$ID.png \
    share/man/man1/fibu.1.gz; do
    [ -s "$ZIEL/usr/$datei" ] || falsch "$datei fehlt"
done
[ -x "$ZIEL/usr/bin/fibu" ] && [ -x "$ZIEL/usr/libexec/fibu/fibu-fenster" ] || falsch "Programme nicht ausführbar"
desktop-file-validate "$ZIEL/usr/share/applications/$ID.desktop" || falsch "installierter Menüeintrag"
grep -qx "Exec=fibu %f" "$ZIEL/usr/share/applications/$ID.desktop" || falsch "Exec des Menüeintrags"
grep -qx "Icon=$ID" "$ZIEL/usr/share/applications/$ID.desktop" || falsch "Icon des Menüeintrags"
grep -qx "MimeType=application/x-fibu-mandant;" "$ZIEL/usr/share/applications/$ID.desktop" ||
    falsch "MimeType des Menüeintrags"
grep -q "<release version=\"$VERSION\"" "$ZIEL/usr/share/metainfo/$ID.metainfo.xml" ||
    falsch "AppStream-Version ist nicht $VERSION"
for groesse in 16 22 24 32 48 64 128 256; do
    # PNG: the width and height words of the IHDR chunk.
    masse=$(od -An -tx1 -j16 -N8 "$ZIEL/usr/share/icons/hicolor/${groesse}x$groesse/apps/$ID.png" | tr -d ' \n')
    [ "$masse" = "$(printf '%08x%08x' "$groesse" "$groesse")" ] || falsch "Icon ${groesse}x$groesse hat $masse"
done

echo "== das installierte Programm =="
ausgabe=$("$ZIEL/usr/bin/fibu" --version) || falsch "fibu --version endet mit $?"
[ "$ausgabe" = "fibu (Finanz-Buchhaltung) $VERSION" ] || falsch "fibu --version: $ausgabe"
# A call for the windowed part: fibu finds it in libexec (127 if not).
"$ZIEL/usr/bin/fibu" --bericht >/dev/null 2>"$ZIEL/bericht.err"
code=$?
[ "$code" -eq 2 ] && grep -q "verlangt einen Bericht" "$ZIEL/bericht.err" ||
    falsch "fibu --bericht ohne Angaben: Ende $code, $(cat "$ZIEL/bericht.err")"

echo "== Dateityp =="
update-mime-database "$ZIEL/usr/share/mime" || falsch "update-mime-database"
for muster in '\*\.MA' '\*\.ma'; do
    grep -q "^[0-9]*:application/x-fibu-mandant:$muster\(:\|$\)" "$ZIEL/usr/share/mime/globs2" ||
        falsch "Dateityp ohne Muster $muster"
done
grep -q 'Mandantendatei' "$ZIEL/usr/share/mime/application/x-fibu-mandant.xml" || falsch "Dateityp ohne Mandantendatei"

echo "== Handbuch =="
LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -E UTF-8 -l "$ZIEL/usr/share/man/man1/fibu.1.gz" \
    >"$ZIEL/fibu.txt" 2>"$ZIEL/man.err" || falsch "man fibu"
[ -s "$ZIEL/man.err" ] && falsch "Warnungen im Handbuch: $(cat "$ZIEL/man.err")"
grep -q "fibu $VERSION" "$ZIEL/fibu.txt" || falsch "Handbuch ohne Version $VERSION"
"$ZIEL/usr/bin/fibu" --help >"$ZIEL/hilfe.txt" || falsch "fibu --help"
for option in $(grep -o -- '--[a-z][a-z-]*' "$ZIEL/hilfe.txt" | sort -u); do
    grep -q -- "$option\b" "$ZIEL/fibu.txt" || falsch "das Handbuch nennt $option nicht"
done

[ "$FEHLER" -eq 0 ] && echo "Alles installiert."
exit "$FEHLER"
