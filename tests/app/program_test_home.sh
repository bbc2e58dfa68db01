# Sourced by the tests that start the real program: a fresh HOME of their own
# with a private runtime folder, and map layers that stay empty (the default
# map is an online one, beyond this machine).
rm -rf "$HOME"
mkdir -p "$HOME"
export XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/eu.ombrelin.mac"
printf '[General]\nlastMapId=-1\n' >"$XDG_CONFIG_HOME/eu.ombrelin.mac/Ombrelin.conf"
