# Sourced first by every tools/*.sh: "-h" or "--help" prints the script's
# opening comment, its usage, and ends it with status 0 before anything is
# installed, built or started. refuse_option names an option the script
# does not know and ends it with its usage and status 2.
usage_text() { sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p}}' "$0"; }
refuse_option() {
  echo "$(basename "$0"): unknown option: $1" >&2
  usage_text >&2
  exit 2
}
case "${1:-}" in
  -h | --help)
    usage_text
    exit 0
    ;;
esac
