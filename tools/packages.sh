# The Debian packages Tarvel needs to build and test: the one list that
# ./test.sh, ./run.sh, tools/sanitize.sh and fuzz/run.sh install from.
# Sourced, not run.
TARVEL_PACKAGES=(
  cmake
  ninja-build
  g++
  pkg-config
  libgtest-dev
  libbenchmark-dev
  libpcre2-dev
  libgumbo-dev        # the HTML standard's tree construction for HTML5 pages
  python3             # runs the generator of the checker definitions
  python3-jsonschema  # checks the SARIF report against the SARIF 2.1.0 schema (tests)
  w3c-sgml-lib        # the HTML 4.01 DTDs the definitions are generated from
  clang               # builds the fuzz targets (fuzz/run.sh)
  libclang-rt-14-dev  # libFuzzer and the sanitizer runtimes for clang
  qt6-base-dev        # the desktop program: Qt 6 Widgets
  libgl-dev           #   which Qt's Gui module builds against
  qt6-svg-dev         #   its icons, drawn as SVG
  libqt6svg6
  libqscintilla2-qt6-dev # the source editor
  qt6-translations-l10n  # Qt's own Japanese texts for dialogs and buttons
  fonts-ipafont-gothic   # IPAGothic / IPAPGothic, the program's fonts
  scdoc                  # turns the manual pages' sources into roff
  man-db                 # formats them in the tests
  desktop-file-utils     # validates the desktop entry (a test)
  appstream              # validates the software centre's entry (a test)
  dpkg-dev               # dpkg-shlibdeps: the package's dependencies (tools/package.sh)
  lintian                # checks the package (tools/package.sh)
)

# Installs the packages named (by default those of the list) that are
# missing; apt-get update runs only when something is missing.
install_missing_packages() {
  local wanted=("$@") missing=() pkg
  [ ${#wanted[@]} -gt 0 ] || wanted=("${TARVEL_PACKAGES[@]}")
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}
