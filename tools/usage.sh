# Sourced first by every tools/*.sh: "-h" or "--help" prints the script's
# opening comment, its usage, and ends it with status 0 before anything is
# installed, built or started.
case "${1:-}" in
  -h | --help)
    sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p}}' "$0"
    exit 0
    ;;
esac
