# shellcheck shell=bash
# The Debian packages that each kind of work needs. Sourced by the other scripts.

native_packages=(g++ cmake ninja-build googletest)
wine_packages=(wine wine64 fonts-wine)

# packages_for PRESET
packages_for() {
  echo "${native_packages[@]}"
  case $1 in
    fuzz) echo clang-14 libclang-rt-14-dev llvm-14 ;;
    win64) echo g++-mingw-w64-x86-64-posix "${wine_packages[@]}" ;;
    win32) echo g++-mingw-w64-i686-posix "${wine_packages[@]}" wine32:i386 ;;
  esac
}

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# require_packages PACKAGE...
# Installs those that are missing. Where there is no apt, names them and leaves it to the reader.
require_packages() {
  if ! command -v apt-get >/dev/null; then
    echo "This is not Debian. Make sure that you have the equivalents of: $*" >&2
    return
  fi
  local package missing=()
  for package in "$@"; do
    dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing ${missing[*]}" >&2
  [[ ${missing[*]} != *:i386* ]] || as_root dpkg --add-architecture i386
  as_root apt-get update -qq >&2
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}
