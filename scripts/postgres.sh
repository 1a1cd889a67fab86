#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server on 127.0.0.1 for the tests.
#   postgres.sh start <folder>   prints the port; the server's data lives in <folder>
#   postgres.sh stop <folder>
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
action=$1; base=$2
case "$action" in
start)
    rm -rf "$base"
    # The server runs as postgres, which must be able to reach the folder.
    mkdir -p "$(dirname "$base")"
    chmod a+x "$(dirname "$base")"
    install -d -m 0755 -o postgres -g postgres "$base" "$base/sock"
    port=$(/usr/bin/python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
    if ! runuser -u postgres -- "$PGBIN/initdb" -D "$base/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth=trust --no-instructions >"$base/initdb.log" 2>&1; then
        cat "$base/initdb.log" >&2
        exit 1
    fi
    if ! runuser -u postgres -- "$PGBIN/pg_ctl" -D "$base/data" -l "$base/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $base/sock -c fsync=off -c max_connections=300" start >/dev/null; then
        cat "$base/server.log" >&2
        exit 1
    fi
    echo "$port" >"$base/port"
    echo "$port"
    ;;
stop)
    [ -d "$base/data" ] && runuser -u postgres -- "$PGBIN/pg_ctl" -D "$base/data" -m fast -w -t 30 stop >/dev/null || true
    ;;
esac
