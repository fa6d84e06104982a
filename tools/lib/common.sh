# Shared by the run and test scripts: package installation on Debian and a
# way to say what is happening.

say() { printf '\n==> %s\n' "$*"; }

# Installs the Debian packages that are missing; does nothing when all are
# there, so every script is safe to run twice.
need_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "Packages already installed: $*"
    return 0
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  say "Installing ${missing[*]}"
  if [ -z "${TOLVEX_APT_UPDATED:-}" ]; then
    $sudo apt-get update -qq
    export TOLVEX_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# The packages every build needs.
need_build_packages() {
  need_packages build-essential cmake ninja-build libgtest-dev libgmock-dev \
    libbenchmark-dev clang-format "$@"
}
