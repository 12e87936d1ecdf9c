#!/usr/bin/env bash
# Runs the two cameras as two programs linked over the network: the slave
# camera (SLAVE_SIM, under $SLAVE_EMULATOR when set) listens, the master
# camera (MASTER_SIM) connects, drives the scenarios and gives the verdict.
#
#   scripts/twohost.sh MASTER_SIM SLAVE_SIM
#
# As root, each camera runs in a network namespace of its own, made here and
# joined by a veth pair (10.200.0.1/30 the master, 10.200.0.2/30 the slave;
# the addresses exist only inside the two namespaces, which are removed at the
# end). Where namespaces cannot be made, or with TWOHOST_LOOPBACK=1, both run
# over the loopback, and the script says so. No traffic goes anywhere else.
# With TWOHOST_SEAL=1 both cameras seal their files (--seal to both programs).
set -euo pipefail

# The scenarios run across the two programs (chaos briefly, with a fixed seed).
scenarios=(3d syncpb chaos --seed 11 --exchanges 150)
seal=()
if [ "${TWOHOST_SEAL:-0}" = 1 ]; then
  seal=(--seal)
  echo "twohost: both cameras seal their files"
fi

master_sim=$1
slave_sim=$2
read -r -a emulator <<<"${SLAVE_EMULATOR:-}"
work=$(mktemp -d)
ns_master=camlink-master-$$
ns_slave=camlink-slave-$$
made_namespaces=no
slave_pid=

cleanup() {
  if [ -n "$slave_pid" ] && kill -0 "$slave_pid" 2>/dev/null; then kill "$slave_pid" 2>/dev/null || true; fi
  if [ $made_namespaces = yes ]; then
    ip netns del "$ns_master" 2>/dev/null || true
    ip netns del "$ns_slave" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

in_master=()
in_slave=()
slave_address=127.0.0.1
if [ "${TWOHOST_LOOPBACK:-0}" != 1 ] && [ "$(id -u)" = 0 ] && ip netns add "$ns_master" 2>/dev/null; then
  made_namespaces=yes
  ip netns add "$ns_slave"
  # The pair is made inside the namespaces: the machine's own network never sees it.
  ip -n "$ns_master" link add veth0 type veth peer name veth0 netns "$ns_slave"
  ip -n "$ns_master" addr add 10.200.0.1/30 dev veth0
  ip -n "$ns_slave" addr add 10.200.0.2/30 dev veth0
  for ns in "$ns_master" "$ns_slave"; do
    ip -n "$ns" link set lo up
    ip -n "$ns" link set veth0 up
  done
  in_master=(ip netns exec "$ns_master")
  in_slave=(ip netns exec "$ns_slave")
  slave_address=10.200.0.2
  echo "twohost: master in namespace $ns_master (10.200.0.1), slave in $ns_slave (10.200.0.2)"
else
  echo "twohost: no network namespaces here (not root, ip netns add failed, or TWOHOST_LOOPBACK=1):"
  echo "twohost: both cameras run over the loopback"
fi

# One secret for both, in a file only this user may read ($work is 0700):
# neither program prints it, so neither log holds it.
(umask 077 && od -An -tx1 -N16 /dev/urandom | tr -d ' \n' >"$work/secret")

# The slave takes a free port and tells it.
"${in_slave[@]}" "${emulator[@]}" "$slave_sim" --camera slave --listen "$slave_address:0" \
  --secret-file "$work/secret" "${seal[@]}" >"$work/slave.log" 2>&1 &
slave_pid=$!
port=
for _ in $(seq 600); do
  port=$(sed -n 's/^slave camera: listening on .* (port \([0-9]*\))$/\1/p' "$work/slave.log")
  [ -n "$port" ] && break
  kill -0 "$slave_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "twohost: the slave camera did not start" >&2
  cat "$work/slave.log" >&2
  exit 1
fi

master_status=0
"${in_master[@]}" "$master_sim" --camera master --connect "$slave_address:$port" --secret-file "$work/secret" \
  "${scenarios[@]}" "${seal[@]}" \
  >"$work/master.log" 2>&1 || master_status=$?
slave_status=0
wait "$slave_pid" || slave_status=$?
slave_pid=

if [ $master_status -ne 0 ] || [ $slave_status -ne 0 ]; then
  echo "--- master camera (exit status $master_status)"
  cat "$work/master.log"
  echo "--- slave camera (exit status $slave_status)"
  cat "$work/slave.log"
  echo "twohost: FAILED" >&2
  exit 1
fi
echo "twohost: master: $(tail -n 1 "$work/master.log")"
echo "twohost: slave: $(tail -n 1 "$work/slave.log")"
