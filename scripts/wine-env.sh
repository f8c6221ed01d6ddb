# Sourced: the environment of Wine in the build tree's own prefix (build-windows/wine/), with
# HOME and the XDG folders inside it, so nothing lands in the real home folder.
plok_wine_root="${PLOKPLOK_WINE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-windows/wine}"
export WINEPREFIX="$plok_wine_root/prefix" HOME="$plok_wine_root/home"
export XDG_CONFIG_HOME="$plok_wine_root/home/.config" XDG_DATA_HOME="$plok_wine_root/home/.local/share"
export XDG_CACHE_HOME="$plok_wine_root/home/.cache" XDG_DESKTOP_DIR="$plok_wine_root/home/Desktop"
export WINEDEBUG=-all
# No .NET, no browser engine, no menu entries in the real desktop; and, unless a caller asks for a
# sound server, no audio drivers (Wine's ALSA driver would print to stderr without a card).
export WINEDLLOVERRIDES="${PLOKPLOK_WINE_DLLS:-mscoree,mshtml,winemenubuilder.exe,winealsa.drv,winepulse.drv=}"
