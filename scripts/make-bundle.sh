#!/usr/bin/env bash
# Makes the portable bundle: one folder sealpad/ that runs on any Linux desktop of the same
# architecture, with its own engine and libraries, packed as a tarball.
#   scripts/make-bundle.sh SOURCE_DIR APPDIR QT_PLUGIN_DIR STAGE_DIR TARBALL GNUPG_PROGRAM...
# APPDIR is the built application directory (its program and data folders are taken, never its
# keyring or settings); GNUPG_PROGRAM are gpg, gpg-agent, gpgconf, gpg-connect-agent and gpgtar.
#
# Layout of the bundle:
#   sealpad, qt.conf           the program; Qt looks for its plugins in plugins/
#   bin/                       the engine: real copies of GnuPG's programs, and sealpad-engine,
#                              the program's crypto engine process (GPGME, QtCore)
#   lib/                       every shared library not in scripts/bundle-system-libs.txt
#   plugins/                   the Qt plugins the program uses
#   css/ help/ ts/             the data folders
#   sealpad.desktop, share/    the desktop entry, AppStream metainfo and hicolor icons
# Each binary finds lib/ through an $ORIGIN-relative run path, so the folder may lie anywhere.
set -euo pipefail

SRC="$1" APPDIR="$2" QT_PLUGINS="$3" STAGE="$4" TARBALL="$5"
shift 5
ENGINE=("$@")
SYSTEM_LIBS="$SRC/scripts/bundle-system-libs.txt"
ROOT="$STAGE/sealpad"

# Qt plugins, by folder: the X11 and offscreen platforms with the X11 GL integrations, TLS,
# image formats, input methods (compose keys, IBus) and CUPS printing.
PLUGINS=(
  platforms/libqxcb.so platforms/libqoffscreen.so
  xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
  tls/libqopensslbackend.so tls/libqcertonlybackend.so
  imageformats/libqgif.so imageformats/libqico.so imageformats/libqjpeg.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  platforminputcontexts/libibusplatforminputcontextplugin.so
  printsupport/libcupsprintersupport.so
)
# Loaded by Qt at run time with dlopen, so ldd does not name them: the TLS backend's OpenSSL.
DLOPENED=(libssl.so.3 libcrypto.so.3)

for tool in patchelf rsvg-convert ldd tar; do
  command -v "$tool" >/dev/null || { echo "make-bundle: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

rm -rf "$STAGE"
mkdir -p "$ROOT"/{bin,lib,plugins,css,help,ts}

# The program, its data and the engine, as real files.
install -m 755 "$APPDIR/sealpad" "$ROOT/sealpad"
strip --strip-debug "$ROOT/sealpad"
install -m 755 "$APPDIR/bin/sealpad-engine" "$ROOT/bin/sealpad-engine"
strip --strip-debug "$ROOT/bin/sealpad-engine"
cp -rL "$APPDIR/css/." "$ROOT/css/"
cp -rL "$APPDIR/help/." "$ROOT/help/"
cp -rL "$APPDIR/ts/." "$ROOT/ts/"
for program in "${ENGINE[@]}"; do
  install -m 755 "$(readlink -f "$program")" "$ROOT/bin/$(basename "$program")"
done
for plugin in "${PLUGINS[@]}"; do
  if [ -f "$QT_PLUGINS/$plugin" ]; then
    mkdir -p "$ROOT/plugins/$(dirname "$plugin")"
    install -m 644 "$QT_PLUGINS/$plugin" "$ROOT/plugins/$plugin"
  else
    echo "make-bundle: Qt plugin $plugin not found in $QT_PLUGINS" >&2
    exit 1
  fi
done
printf '[Paths]\nPrefix = .\nPlugins = plugins\n' >"$ROOT/qt.conf"

# The libraries: everything the binaries above need (ldd gives the whole closure) that is not
# the system's to give.
is_system_lib() {
  local name="$1" pattern
  while read -r pattern; do
    [[ -z "$pattern" || "$pattern" == \#* ]] && continue
    # shellcheck disable=SC2053
    [[ "$name" == $pattern ]] && return 0
  done <"$SYSTEM_LIBS"
  return 1
}
mapfile -t binaries < <(find "$ROOT/sealpad" "$ROOT/bin" "$ROOT/plugins" -type f)
declare -A wanted=()
for binary in "${binaries[@]}"; do
  while read -r name path; do
    [ -n "$path" ] && wanted["$name"]="$path"
  done < <(ldd "$binary" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}')
done
# The first library of that name in the loader's cache (awk reads the whole list: a reader
# that stops early would end ldconfig with SIGPIPE, a failure under pipefail).
cached_lib() {
  ldconfig -p | awk -v n="$1" '$1 == n && path == "" {path = $NF} END {print path}'
}
for name in "${DLOPENED[@]}"; do
  path="$(cached_lib "$name")"
  [ -n "$path" ] && wanted["$name"]="$path"
done
for name in "${!wanted[@]}"; do
  is_system_lib "$name" && continue
  install -m 644 "$(readlink -f "${wanted[$name]}")" "$ROOT/lib/$name"
done
# OpenSSL's own dependencies.
for name in "${DLOPENED[@]}"; do
  [ -f "$ROOT/lib/$name" ] || continue
  while read -r dep path; do
    [ -f "$ROOT/lib/$dep" ] || is_system_lib "$dep" || install -m 644 "$(readlink -f "$path")" "$ROOT/lib/$dep"
  done < <(ldd "$ROOT/lib/$name" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}')
done

# Run paths relative to each file's own folder.
patchelf --set-rpath '$ORIGIN/lib' "$ROOT/sealpad"
for f in "$ROOT"/bin/*; do patchelf --set-rpath '$ORIGIN/../lib' "$f"; done
for f in "$ROOT"/lib/*; do patchelf --set-rpath '$ORIGIN' "$f"; done
find "$ROOT/plugins" -type f -name '*.so' -exec patchelf --set-rpath '$ORIGIN/../../lib' {} \;

# Desktop integration: the entry, the AppStream metainfo and the logo as hicolor icons.
install -m 644 "$SRC/resources/desktop/sealpad.desktop" "$ROOT/sealpad.desktop"
install -D -m 644 "$SRC/resources/desktop/sealpad.metainfo.xml" \
  "$ROOT/share/metainfo/org.sealpad.sealpad.metainfo.xml"
install -D -m 644 "$SRC/resources/svg/sealpad-logo.svg" "$ROOT/share/icons/hicolor/scalable/apps/sealpad.svg"
for size in 48 128 256; do
  dir="$ROOT/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" -o "$dir/sealpad.png" "$SRC/resources/svg/sealpad-logo.svg"
done

# Same bytes for the same files: fixed order, owner and times in the archive.
rm -f "$TARBALL"
tar -C "$STAGE" --sort=name --owner=0 --group=0 --numeric-owner --mtime='@0' \
  -czf "$TARBALL.part" sealpad
mv "$TARBALL.part" "$TARBALL"
echo "make-bundle: $TARBALL ($(du -sh "$ROOT" | cut -f1) unpacked)"
