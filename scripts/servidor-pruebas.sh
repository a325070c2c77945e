#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests. Sourced by test.sh, or run as
#   scripts/servidor-pruebas.sh COMMAND [ARGS...]
# to run one command (a test binary, ctest) with the server up.
#
# The cluster lives in a temporary folder and listens on a Unix socket in that
# folder and on 127.0.0.1 at a free port (chosen at random, tried again when
# taken), so that tests can also name it as a server: 127.0.0.1 with
# HOLDARA_PRUEBA_POSTGRESQL_PUERTO. When run as root the server
# runs as "nobody", owner of the folder. The login "holdara" has a random
# password for this run only. HOLDARA_PRUEBA_POSTGRESQL receives the ODBC
# connection string the tests read; HOLDARA_PRUEBA_POSTGRESQL_CARPETA the
# folder. DetenerServidorPruebas stops the server and removes the folder.
#
# IniciarServidorPruebas [MADRE] makes the folder inside MADRE instead of /tmp
# (a test's own server inside the run's folder: DetenerServidorPruebas stops
# it too, so even a test killed before it stops its server leaves nothing
# running once the run ends).
# ReiniciarServidorPruebas [CARPETA] restarts the server of that folder (the
# running one's by default): every session ends, the data stays.

# The PostgreSQL binaries: pg_ctl's own folder, whichever version is installed.
BinariosPostgres() {
  local d
  for d in /usr/lib/postgresql/*/bin; do
    [ -x "$d/pg_ctl" ] && { echo "$d"; return 0; }
  done
  command -v pg_ctl >/dev/null && { dirname "$(command -v pg_ctl)"; return 0; }
  return 1
}

# Runs a command as the server's user.
ComoServidor() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

# A TCP port nothing listens on at 127.0.0.1 now.
PuertoLibre() {
  local p i
  for i in $(seq 1 50); do
    p=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

IniciarServidorPruebas() {
  local bin
  bin=$(BinariosPostgres) || { echo "servidor-pruebas: PostgreSQL is not installed" >&2; return 1; }
  SERVIDOR_PRUEBAS_CARPETA=$(mktemp -d "${1:-/tmp}/holdara-pg.XXXXXX") || return 1
  local carpeta=$SERVIDOR_PRUEBAS_CARPETA
  local clave
  clave=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # Only the password file is private: a umask set here would reach the shell
  # that sources this script and every file the build writes afterwards.
  (umask 077 && printf '%s\n' "$clave" > "$carpeta/clave")
  [ "$(id -u)" -eq 0 ] && chown -R nobody "$carpeta"
  # nobody must reach the folder; /tmp itself is world-traversable.
  chmod 700 "$carpeta"
  if ! ComoServidor "$bin/initdb" -D "$carpeta/datos" -U holdara --pwfile="$carpeta/clave" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$carpeta/initdb.log" 2>&1; then
    cat "$carpeta/initdb.log" >&2
    DetenerServidorPruebas
    return 1
  fi
  rm -f "$carpeta/clave"
  cat >> "$carpeta/datos/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$carpeta'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 32MB
log_min_messages = warning
CONF
  # The port goes on the command line: another program may take a free port
  # between the choice and the start, and then the next try picks another.
  local puerto intento
  for intento in 1 2 3 4 5; do
    puerto=$(PuertoLibre) || break
    if ComoServidor "$bin/pg_ctl" -D "$carpeta/datos" -l "$carpeta/servidor.log" -o "-p $puerto" -w -t 60 \
        start >/dev/null; then
      break
    fi
    puerto=
  done
  if [ -z "$puerto" ]; then
    cat "$carpeta/servidor.log" >&2
    DetenerServidorPruebas
    return 1
  fi
  # The driver registry the tests read: the machine's, with psqlODBC's logs
  # off (Debian turns its communication log on, and the driver falls back to
  # that setting after each connection) and, should it still write, writing
  # into this folder, which goes at the end, never into /tmp.
  local registro
  registro=$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS[. ]*: *//p')
  mkdir -p "$carpeta/odbc"
  if [ -n "$registro" ] && [ -f "$registro" ]; then
    sed -E -e 's/^[[:space:]]*(CommLog|Debug)[[:space:]]*=.*$/\1=0/' \
        -e "s|^(\[[^]]+\])[[:space:]]*\$|\1\nLogdir=$carpeta/odbc|" "$registro" > "$carpeta/odbc/odbcinst.ini"
    local fuentes
    fuentes=$(odbcinst -j 2>/dev/null | sed -n 's/^SYSTEM DATA SOURCES[. ]*: *//p')
    if [ -n "$fuentes" ] && [ -f "$fuentes" ]; then cp "$fuentes" "$carpeta/odbc/odbc.ini"; else : > "$carpeta/odbc/odbc.ini"; fi
    export ODBCSYSINI=$carpeta/odbc
  fi
  export HOLDARA_PRUEBA_POSTGRESQL_CARPETA=$carpeta
  export HOLDARA_PRUEBA_POSTGRESQL_PUERTO=$puerto
  export HOLDARA_PRUEBA_POSTGRESQL="DRIVER={PostgreSQL Unicode};Servername=$carpeta;Port=$puerto;Database=postgres;UID=holdara;PWD=$clave;"
}

ReiniciarServidorPruebas() {
  local carpeta=${1:-${SERVIDOR_PRUEBAS_CARPETA:-}}
  local bin
  [ -n "$carpeta" ] || { echo "servidor-pruebas: no server to restart" >&2; return 1; }
  bin=$(BinariosPostgres) || return 1
  ComoServidor "$bin/pg_ctl" -D "$carpeta/datos" -l "$carpeta/servidor.log" -m fast -w -t 60 restart >/dev/null
}

DetenerServidorPruebas() {
  local carpeta=${SERVIDOR_PRUEBAS_CARPETA:-}
  [ -n "$carpeta" ] || return 0
  local bin
  if bin=$(BinariosPostgres); then
    # A test's own server that its test left running goes first.
    local datos
    for datos in "$carpeta"/holdara-pg.*/datos "$carpeta/datos"; do
      [ -f "$datos/postmaster.pid" ] || continue
      ComoServidor "$bin/pg_ctl" -D "$datos" -m immediate -w -t 60 stop >/dev/null 2>&1 || true
    done
  fi
  rm -rf "$carpeta"
  SERVIDOR_PRUEBAS_CARPETA=
  [ "${ODBCSYSINI:-}" = "$carpeta/odbc" ] && unset ODBCSYSINI
  unset HOLDARA_PRUEBA_POSTGRESQL HOLDARA_PRUEBA_POSTGRESQL_CARPETA HOLDARA_PRUEBA_POSTGRESQL_PUERTO
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  [ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
  trap DetenerServidorPruebas EXIT
  trap 'exit 130' INT TERM
  IniciarServidorPruebas
  set +e
  "$@"
  exit $?
fi
