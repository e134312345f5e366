#!/usr/bin/env bash
# Installs what the 32-bit x86 build needs: Debian's i686 cross compiler and
# the i386 multiarch packages of every library Varn links. Where this machine
# cannot start 32-bit programs itself (a kernel without IA-32 emulation), it
# installs qemu's user-mode emulator and registers it for i386 programs, so
# the 32-bit program, the resource generators and the tests run as they are.
# Idempotent: when everything is in place it only checks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  crossbuild-essential-i386
  zlib1g-dev:i386 libpng-dev:i386 libtiff-dev:i386 libtinyxml-dev:i386
  libglfw3-dev:i386 libgl1-mesa-dev:i386 libglu1-mesa-dev:i386 libgl1-mesa-dri:i386
  libgtk-3-dev:i386 libx11-dev:i386 libxdamage-dev:i386 libcairo2-dev:i386 libfreetype-dev:i386
  libgtest-dev:i386 libgmock-dev:i386 libubsan1:i386
)
missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# apt-get update reports some failures (lists it could not verify or fetch)
# as warnings and goes on; the installs then only say "Unable to locate
# package". Stop at the update instead, with apt's own reason.
updated=0
update() {
  [ "$updated" = 1 ] && return
  local log
  log=$(mktemp)
  if ! $SUDO apt-get update -qq --error-on=any >"$log" 2>&1; then
    echo "apt-get update failed, so the i386 packages cannot be installed:" >&2
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  updated=1
}
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  updated=0
fi

# Can this machine start a 32-bit program? Try a tiny one.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
runs32() { [ -x "$probe/t" ] && "$probe/t" 2>/dev/null; }
todo=$(missing crossbuild-essential-i386)
if [ -n "$todo" ]; then update; $SUDO apt-get install -y -qq --no-install-recommends $todo; fi
echo 'int main(void) { return 0; }' >"$probe/t.c"
i686-linux-gnu-gcc -static "$probe/t.c" -o "$probe/t"
if ! runs32; then
  todo=$(missing qemu-user)
  if [ -n "$todo" ]; then update; $SUDO apt-get install -y -qq --no-install-recommends $todo; fi
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    # ELF, 32-bit, little-endian, executable or shared object, machine 386.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386:F" | $SUDO tee "$binfmt/register" >/dev/null
  fi
  runs32 || { echo "32-bit programs cannot run on this machine, even through qemu-i386" >&2; exit 1; }
fi

todo=$(missing "${packages[@]}")
if [ -n "$todo" ]; then
  update
  $SUDO apt-get install -y -qq --no-install-recommends $todo
fi

# Packages installed before 32-bit programs could run left their module
# caches empty (their install scripts could not start the i386 tools).
lib=/usr/lib/i386-linux-gnu
if ! grep -q bmp "$lib/gdk-pixbuf-2.0/2.10.0/loaders.cache" 2>/dev/null; then
  $SUDO "$lib/gdk-pixbuf-2.0/gdk-pixbuf-query-loaders" --update-cache
fi
if [ ! -s "$lib/gio/modules/giomodule.cache" ] && [ -d "$lib/gio/modules" ]; then
  $SUDO "$lib/glib-2.0/gio-querymodules" "$lib/gio/modules" || true
fi
if [ ! -s "$lib/gtk-3.0/3.0.0/immodules.cache" ] && [ -x "$lib/libgtk-3-0/gtk-query-immodules-3.0" ]; then
  $SUDO "$lib/libgtk-3-0/gtk-query-immodules-3.0" --update-cache || true
fi
