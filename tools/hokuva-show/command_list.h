// The command table: one line per subcommand; NAME is run by NAME_command.
// No include guard: command.h and main.cpp expand it with their own macro.
// "{built-in shows}" in a help line is printed as the list of their names.
HOKUVA_SHOW_COMMAND(write, "NAME FILE [SPEED [R,G,B,A]]",
                    "write a built-in show ({built-in shows}) to FILE")
HOKUVA_SHOW_COMMAND(convert, "IN OUT", "read the show file IN and write it again to OUT")
HOKUVA_SHOW_COMMAND(stats, "FILE", "read the show FILE and print its counts and time span; a show script (*.toml) is "
                    "counted from its recipes, one shot's stars at a time")
HOKUVA_SHOW_COMMAND(check, "FILE",
                    "read the show file FILE strictly and list each line the reader would take silently; "
                    "a show script (*.toml) is compiled and its errors and warnings listed")
HOKUVA_SHOW_COMMAND(compile, "SCRIPT -o SHOW", "compile the show script SCRIPT into the show file SHOW")
HOKUVA_SHOW_COMMAND(frame, "SHOW T",
                    "print the points drawn at show time T (x y z size r g b a); SHOW is a built-in show, a show file "
                    "or a show script (*.toml), whose shots alive at T alone are made")
HOKUVA_SHOW_COMMAND(beats, "MUSIC [BEATS_PER_BAR]",
                    "analyse the music file MUSIC and print its beat map as a .beats file (the music's own metre unless BEATS_PER_BAR is given)")
HOKUVA_SHOW_COMMAND(firing, "SCRIPT [--format generic|cobra|firebywire|firelinx|firepioneer] [--fps N] -o OUT",
                    "write the firing script of the show script SCRIPT: one row per ignition, by time "
                    "(format and timecode rate default to the script's firing and timecode)")
HOKUVA_SHOW_COMMAND(report, "SCRIPT -o OUT.pdf",
                    "write the show report of SCRIPT: cover, cue sheet, loading pages, rack charts, inventory, "
                    "timeline, site map, warnings")
HOKUVA_SHOW_COMMAND(effects, "[NAME] [--format text|json]",
                    "list the effect library with each effect's description, or one effect with its options")
