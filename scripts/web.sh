#!/usr/bin/env bash
# Installs what is missing, builds the browser version and serves it on this machine:
# open http://127.0.0.1:8000/ in a browser. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh web
bash scripts/build-web.sh
echo "Serving build-web/site/ on http://127.0.0.1:8000/ - open that address in a browser; Ctrl+C stops."
exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
