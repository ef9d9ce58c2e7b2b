#!/usr/bin/env bash
# README's "Moving an office onto a server", followed word for word on a
# private server: initdb into a temporary folder, a Unix socket there and no
# TCP port, the server's superuser "postgres" (as Debian's), every other login
# by password. The chapter's `sh` blocks are run line by line as they stand,
# in a home of the test's own, with only what a private server changes:
#   - `sudo apt-get install ...` is not run: the private server stands in
#     for the installed one;
#   - `sudo -u postgres COMMAND` runs COMMAND as the private server's
#     superuser (PGUSER=postgres, the socket's folder in PGHOST);
#   - the service file and the password file are the chapter's `ini` and
#     `text` blocks with `db.example` made the socket's folder;
#   - a `--pwprompt` is answered with the login's password from that file.
# Then a listing and a delivery note printed as the workstation's login must
# be there, the note stamped on the server, and no tolvan command may have
# said anything on standard error.
#   tests/host/server_chapter_test.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
readme=$src/README.md
skip() {
  echo "skipped: $*"
  exit 77
}

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[[ -n $pg_bin && -x $pg_bin/initdb ]] || skip "no PostgreSQL server programs under /usr/lib/postgresql"
command -v psql >/dev/null || skip "no psql"
command -v setsid >/dev/null || skip "no setsid"

# The chapter: from its heading to the next heading, outside code blocks.
chapter=$(awk '
  /^```/ { fenced = !fenced }
  !fenced && /^#+ / { if (inside) exit; if ($0 == "### Moving an office onto a server") inside = 1 }
  inside' "$readme")
[[ -n $chapter ]] || { echo "README has no chapter \"Moving an office onto a server\""; exit 1; }
# The lines of the chapter's blocks of one kind, their indentation dropped.
block() {
  awk -v kind="$1" '
    { line = $0; sub(/^ +/, "", line) }
    line == "```" kind { inside = 1; next }
    inside && line == "```" { inside = 0; next }
    inside { print line }' <<<"$chapter"
}
commands=$(block sh)
service=$(block ini)
passwords=$(block text)
[[ -n $commands && -n $service && -n $passwords ]] || { echo "the chapter lacks its sh, ini or text blocks"; exit 1; }

root=$(mktemp -d /tmp/tv_chapter_XXXXXX)
as_server=()
if [[ $(id -u) -eq 0 ]]; then
  # The server refuses to run as root: the cluster is "nobody"'s.
  chown "$(id -u nobody):$(id -g nobody)" "$root"
  as_server=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
fi
chmod 0700 "$root"
stop() {
  "${as_server[@]}" "$pg_bin/pg_ctl" -D "$root/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap stop EXIT
"${as_server[@]}" "$pg_bin/initdb" -D "$root/data" -U postgres -E UTF8 --locale=C --no-sync \
  --no-instructions >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log"; exit 1; }
printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$root/data/pg_hba.conf"
cat >>"$root/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$root'
fsync = off
synchronous_commit = off
full_page_writes = off
max_locks_per_transaction = 512
EOF
"${as_server[@]}" "$pg_bin/pg_ctl" -D "$root/data" -l "$root/data/server.log" -w -t 60 start >/dev/null ||
  { cat "$root/data/server.log"; exit 1; }

# The home the chapter's commands run in, with the server named there.
export HOME=$root/home
mkdir -p "$HOME" "$root/work"
ln -s "$src/scripts" "$root/work/scripts"
unset XDG_DATA_HOME PGHOST PGPORT PGUSER PGDATABASE PGPASSWORD PGPASSFILE PGSERVICE PGSERVICEFILE
export PATH=$bin:$PATH
sed "s|^host=db.example$|host=$root|" <<<"$service" >"$HOME/.pg_service.conf"
sed "s|^db.example:|$root:|" <<<"$passwords" >"$HOME/.pgpass"
chmod 0600 "$HOME/.pgpass"
password_of() { awk -F: -v login="$1" '$4 == login { print $5; exit }' <<<"$passwords"; }

cd "$root/work"
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  echo "\$ $line"
  if [[ $line == "sudo apt-get install "* ]]; then
    continue
  fi
  if [[ $line =~ ^sudo\ -u\ postgres\ (.*)$ ]]; then
    command=${BASH_REMATCH[1]}
    answer=/dev/null
    if [[ $command == *--pwprompt* ]]; then
      login=${command##* }
      pw=$(password_of "$login")
      [[ -n $pw ]] || { echo "the password file names no password for $login"; exit 1; }
      answer=$root/answer
      printf '%s\n%s\n' "$pw" "$pw" >"$answer"
    fi
    # No terminal: the prompt reads its answers from standard input.
    PGHOST=$root PGUSER=postgres setsid -w bash -ec "$command" <"$answer" >"$root/out" 2>"$root/err" ||
      { cat "$root/out" "$root/err"; exit 1; }
    continue
  fi
  bash -ec "$line" </dev/null >"$root/out" 2>"$root/err" || { cat "$root/out" "$root/err"; exit 1; }
  cat "$root/out"
  if [[ $line == tolvan* && -s $root/err ]]; then
    echo "said on standard error:"
    cat "$root/err"
    exit 1
  fi
done <<<"$commands"

[[ -s labour.pdf ]] || { echo "the listing was not written"; exit 1; }
note=$HOME/.local/share/tolvan/documents/deliveries/7001.pdf
[[ -s $note ]] || { echo "the delivery note was not written ($note)"; exit 1; }
stamped=$(PGHOST=$root PGUSER=postgres psql -d tolvan -Atc "SELECT printed FROM header WHERE headerid = 7001")
[[ $stamped == 1 ]] || { echo "the delivery note is not stamped on the server ($stamped)"; exit 1; }
owner=$(PGHOST=$root PGUSER=postgres psql -d tolvan -Atc "SELECT tableowner FROM pg_tables WHERE tablename = 'header'")
[[ $owner == tolvan_owner ]] || { echo "the tables are not the owner's ($owner)"; exit 1; }
echo "the chapter's commands ran"
