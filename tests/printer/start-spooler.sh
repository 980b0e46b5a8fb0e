#!/usr/bin/env bash
# Starts private CUPS spoolers for the printer tests in DIR and prints the
# shell lines that point the tests at them. They have their own
# configuration, state and socket under DIR, and never touch the machine's
# own printers. Queues on the main spooler:
#   quobex-save       the default: a test backend saves each job in DIR/jobs
#   quobex-pdf        the cups-pdf printer, when it is installed
#   quobex-rejecting  does not accept jobs
#   quobex-stopped    accepts jobs, but is stopped
#   quobex-no-paper   its backend reports an empty paper tray
#   quobex-denied     refuses the jobs of the user quobex-refused
#   quobex-error      takes each job, then its backend fails (the job aborts)
#   quobex-paper-out  takes each job, then runs out of paper
#   quobex-slow       takes ten seconds over each job
#   quobex-owned      wants the owner of a job to say who he is, as a stock
#                     spooler does, before it takes the job's document or
#                     tells its state
#   quobex-owned-error  the same, and its backend fails each job
#   quobex-unused     as quobex-save, for the tests that must find no new job
#                     on a queue: no other test prints there
# A second spooler has no queue at all (QUOBEX_EMPTY_CUPS_SERVER).
# Prints nothing (and the printer tests skip) when it cannot run: cupsd
# missing, or not root.
#   start-spooler.sh DIR
set -euo pipefail
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
[[ $(id -u) -eq 0 ]] || { echo "start-spooler: needs root, printer tests will skip" >&2; exit 0; }
command -v cupsd >/dev/null || { echo "start-spooler: no cupsd, printer tests will skip" >&2; exit 0; }
system_bin=/usr/lib/cups
# Filters run as the spooler's own unprivileged user and must reach the
# spool and configuration under DIR.
chmod 755 "$dir"

# Writes the configuration of one spooler under $1 and starts it.
start_cupsd() {
  local root=$1
  mkdir -p "$root"/{etc/ppd,etc/ssl,bin/backend,spool/tmp,cache,state/certs,log}
  chmod 755 "$root" "$root"/{etc,bin,bin/backend,cache,state,log}
  chgrp lp "$root/spool" && chmod 710 "$root/spool"
  chgrp lp "$root/spool/tmp" && chmod 1770 "$root/spool/tmp"
  for part in cgi-bin daemon driver filter monitor notifier; do
    [[ -e "$system_bin/$part" ]] && ln -sfn "$system_bin/$part" "$root/bin/$part"
  done
  [[ -e "$system_bin/backend/cups-pdf" ]] && ln -sfn "$system_bin/backend/cups-pdf" "$root/bin/backend/cups-pdf"
  # Backends of mode 0700 run as root, so they can write under DIR.
  install -m 700 "$here/save-backend" "$root/bin/backend/quobex-save"
  install -m 700 "$here/no-paper-backend" "$root/bin/backend/quobex-no-paper"
  install -m 700 "$here/failing-backend" "$root/bin/backend/quobex-failing"
  cat > "$root/etc/cupsd.conf" <<CONF
Listen $root/cupsd.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
JobRetryLimit 0
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy owner>
  <Limit Send-Document Cancel-Job Get-Job-Attributes>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat > "$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
ServerBin $root/bin
DataDir /usr/share/cups
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
SystemGroup root
Sandboxing Relaxed
CONF
  cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" </dev/null >"$root/log/cupsd.out" 2>&1 &
  echo $! > "$root/cupsd.pid"
  for _ in $(seq 100); do
    [[ -S "$root/cupsd.sock" ]] && CUPS_SERVER="$root/cupsd.sock" lpstat -r >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "start-spooler: cupsd in $root did not start" >&2
  cat "$root/log/error_log" >&2 2>/dev/null || true
  return 1
}

# Waits until the queue's state reasons hold the text.
wait_for_reason() {
  for _ in $(seq 100); do
    lpstat -l -p "$1" 2>/dev/null | grep -q "$2" && return 0
    sleep 0.1
  done
  return 1
}

export CUPS_SERVERROOT="$dir/client"
mkdir -p "$CUPS_SERVERROOT" "$dir/jobs"
unset PRINTER LPDEST
start_cupsd "$dir/main" >&2
start_cupsd "$dir/empty" >&2
export CUPS_SERVER="$dir/main/cupsd.sock"
{
  lpadmin -p quobex-save -v "quobex-save:$dir/jobs" -E
  lpadmin -d quobex-save
  if [[ -e "$system_bin/backend/cups-pdf" && -e /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd ]]; then
    lpadmin -p quobex-pdf -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd -E
  fi
  lpadmin -p quobex-unused -v "quobex-save:$dir/jobs" -E
  lpadmin -p quobex-rejecting -v "quobex-save:$dir/jobs" -E
  cupsreject quobex-rejecting
  lpadmin -p quobex-stopped -v "quobex-save:$dir/jobs" -E
  cupsdisable quobex-stopped
  lpadmin -p quobex-no-paper -v quobex-no-paper:/ -E
  lpadmin -p quobex-denied -v "quobex-save:$dir/jobs" -E -u deny:quobex-refused
  lpadmin -p quobex-owned -v "quobex-save:$dir/jobs" -o printer-op-policy=owner -E
  for failure in error paper-out slow; do
    lpadmin -p "quobex-$failure" -v "quobex-failing:$failure" -o printer-error-policy=abort-job -E
  done
  lpadmin -p quobex-owned-error -v quobex-failing:error -o printer-error-policy=abort-job \
    -o printer-op-policy=owner -E
  # One job makes the printer find its tray empty.
  echo "paper check" | lp -d quobex-no-paper -t "paper check"
  wait_for_reason quobex-no-paper media-empty || echo "start-spooler: no out-of-paper state" >&2
} 2>&1 | grep -v -i 'deprecated' >&2 || true

echo "export CUPS_SERVER='$dir/main/cupsd.sock'"
echo "export CUPS_SERVERROOT='$CUPS_SERVERROOT'"
echo "export QUOBEX_EMPTY_CUPS_SERVER='$dir/empty/cupsd.sock'"
echo "export QUOBEX_PRINTER_JOBS='$dir/jobs'"
echo "unset PRINTER LPDEST"
