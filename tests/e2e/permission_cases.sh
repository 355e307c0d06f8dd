#!/usr/bin/env bash
# What an ordinary user meets (run as root, each case becomes another user
# with setpriv), one group of cases a run:
#   unreadable_directories: a current directory, or the named file's
#     directory, that the user may write and enter but not read (0300,
#     0333): the run either works or fails with the file as it was and
#     nothing deleted;
#   group_kept: a file of a group the user shares but owned by another: it
#     comes back with its group;
#   list_and_attribute_kept: a file with an access control list and a user.
#     attribute: both come back, with the same entries and mask;
#   default_list_grants_no_more: in a directory whose default list would
#     give the copy more, the bits grant no more and the copy gains no list.
# Skipped where it is not root or setpriv is missing.
#   permission_cases.sh BRIMZEL GROUP
set -u
binary=$(realpath "$1") cases=$2
source "$(dirname "$0")/common.sh"
[ "$(id -u)" = 0 ] || skip "becoming another user needs root"
need setpriv
user=4242 other=4343 group=100
make_work /tmp/bzperm.XXXXXX
chmod 0755 "$work"
# The program must be where the user can run it.
cp "$binary" "$work/brimzel" && chmod 0755 "$work/brimzel"
as_user() {  # as_user DIRECTORY ARGUMENTS...; the user is in group 100 too
  local directory=$1
  shift
  (cd "$directory" && setpriv --reuid=$user --regid=$user --groups=$group "$work/brimzel" "$@" >/dev/null 2>&1)
}
printf 'OLD1 A\r\nB OLD1\r\n' >"$work/original"
printf 'NEW2 A\r\nB NEW2\r\n' >"$work/patched"

# Directories the user may write and enter but not read.
unreadable_directories() {
  local mode role case status what
  for mode in 0300 0333; do
    for role in current named both; do
      case=$work/case
      rm -rf "$case"
      mkdir -p "$case/CWD" "$case/NAMED"
      cp "$work/original" "$case/NAMED/DATA.TXT"
      chown -R $user:$user "$case"
      [ "$role" != named ] && chmod "$mode" "$case/CWD"
      [ "$role" != current ] && chmod "$mode" "$case/NAMED"
      as_user "$case/CWD" ../NAMED/DATA.TXT old1 new2
      status=$?
      what="mode $mode as the $role directory"
      case $status in
        0) cmp -s "$case/NAMED/DATA.TXT" "$work/patched" || fail "$what: status 0, not patched"
           [ ! -e "$case/CWD/temp.tf_" ] || fail "$what: status 0, temp.tf_ left" ;;
        1) cmp -s "$case/NAMED/DATA.TXT" "$work/original" || fail "$what: status 1, yet the file was replaced"
           [ -z "$(find "$case/CWD" -name temp.tf_ ! -perm -0200)" ] || fail "$what: status 1 with a read-only temp.tf_" ;;
        *) fail "$what: status $status" ;;
      esac
    done
  done
}

# The group kept when the owner cannot be.
group_kept() {
  local case=$work/group status
  mkdir "$case"
  chown $user:$user "$case"
  cp "$work/original" "$case/DATA.TXT"
  chown $other:$group "$case/DATA.TXT"
  chmod 0664 "$case/DATA.TXT"
  as_user "$case" data.txt old1 new2
  status=$?
  [ "$status" = 0 ] && cmp -s "$case/DATA.TXT" "$work/patched" || fail "group: status $status, or not patched"
  [ "$(stat -c %g "$case/DATA.TXT")" = $group ] || fail "group: the file came back in group $(stat -c %g "$case/DATA.TXT")"
  [ "$(stat -c %a "$case/DATA.TXT")" = 664 ] || fail "group: the file came back with mode $(stat -c %a "$case/DATA.TXT")"
}

# The access control list and the extended attributes.
list_and_attribute_kept() {
  local case=$work/acl status
  need setfacl setfattr getfacl getfattr
  mkdir "$case"
  chown $user:$user "$case"
  cp "$work/original" "$case/DATA.TXT"
  chown $user:$user "$case/DATA.TXT"
  chmod 0640 "$case/DATA.TXT"
  setfacl -m u:nobody:rw "$case/DATA.TXT" 2>/dev/null && setfattr -n user.origin -v "kept text" "$case/DATA.TXT" 2>/dev/null ||
    skip "this file system takes no access control list or user. attribute"
  getfacl -n "$case/DATA.TXT" 2>/dev/null >"$work/acl.before"
  as_user "$case" data.txt old1 new2
  status=$?
  [ "$status" = 0 ] && cmp -s "$case/DATA.TXT" "$work/patched" || fail "acl: status $status, or not patched"
  getfacl -n "$case/DATA.TXT" 2>/dev/null | diff "$work/acl.before" - >/dev/null ||
    fail "acl: the list came back as $(getfacl -n -c "$case/DATA.TXT" 2>/dev/null | tr '\n' ' ')"
  [ "$(getfattr --only-values -n user.origin "$case/DATA.TXT" 2>/dev/null)" = "kept text" ] ||
    fail "acl: the user. attribute is lost"
}

# A directory whose default list would give the copy more than the file.
default_list_grants_no_more() {
  local case=$work/default status
  need setfacl getfacl
  mkdir "$case"
  chown $user:$user "$case"
  cp "$work/original" "$case/DATA.TXT"
  chown $user:$user "$case/DATA.TXT"
  chmod 0600 "$case/DATA.TXT"
  setfacl -d -m u:nobody:rw "$case" 2>/dev/null || skip "this file system takes no default access control list"
  as_user "$case" data.txt old1 new2
  status=$?
  [ "$status" = 0 ] && cmp -s "$case/DATA.TXT" "$work/patched" || fail "default list: status $status, or not patched"
  [ "$(stat -c %a "$case/DATA.TXT")" = 600 ] || fail "default list: mode $(stat -c %a "$case/DATA.TXT")"
  [ -z "$(getfacl -n -s "$case/DATA.TXT" 2>/dev/null)" ] || fail "default list: the copy gained a list"
}

case $cases in
  unreadable_directories | group_kept | list_and_attribute_kept | default_list_grants_no_more) "$cases" ;;
  *) echo "no group $cases" >&2; exit 2 ;;
esac
finish "permission cases: $cases"
