# The manual's own commands for putting a text back after a crash, as a
# user types them: sourced by the way-back tests of each system. Each block
# of commands in the manual's source follows a comment line
# `.\" way back: SYSTEM STATE`, between `.nf` and `.fi`, with the file's
# name and its mode as the italic placeholders file and mode.

# Prints the block's lines, with NAME and MODE put in for the placeholders
# and the manual's escapes undone; fails when the manual has no such block.
way_back_steps() {  # way_back_steps MANUAL "SYSTEM STATE" NAME [MODE]
  local manual=$1 block=$2 name=$3 mode=${4:-}
  # Through the environment: awk -v would take a backslash in a name as an
  # escape.
  block=$block name=$name mode=$mode awk '
    BEGIN { block = ENVIRON["block"]; name = ENVIRON["name"]; mode = ENVIRON["mode"] }
    function put(line, from, to,   at, out) {
      out = ""
      while ((at = index(line, from)) > 0) {
        out = out substr(line, 1, at - 1) to
        line = substr(line, at + length(from))
      }
      return out line
    }
    $0 == ".\\\" way back: " block { inside = 1; next }
    inside && $0 == ".nf" { taking = 1; next }
    taking && $0 == ".fi" { found = 1; exit }
    taking && /^[.\x27]/ { next }
    taking {
      line = put($0, "\\fIfile\\fP", name)
      line = put(line, "\\fImode\\fP", mode)
      line = put(line, "\\-", "-")
      line = put(line, "\\(dq", "\"")
      line = put(line, "\\e", "\\")
      gsub(/\\f[BIRP]/, "", line)
      gsub(/\\&/, "", line)
      print line
    }
    END { exit found ? 0 : 1 }' "$manual"
}
