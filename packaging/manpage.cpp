// Writes a manual page from the tables --help prints: the game's (tintara.6)
// or the scores server's (tintara-scores.1).
//   tintara-manpage game|scores VERSION DATE OUT
#include <fstream>
#include <iostream>
#include <string>

#include "scores/Usage.h"
#include "shell/Usage.h"

namespace {

// Text for roff: hyphens as minus signs (options must copy and paste), backslashes
// escaped, and a line never starting with a control character.
std::string roff(const std::string& text) {
  // A backslash becomes \e and a hyphen \-, so "--data-dir" comes out as "\-\-data\-dir". Apply it
  // once, to plain text: text that already holds roff escapes would have its backslashes escaped
  // again and print them literally.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // \& prints nothing and has no width; in front of a dot or apostrophe it keeps roff from reading
  // the line as a request, so ".nf" becomes "\&.nf". Only the first character of the whole text is
  // looked at, not the start of later lines inside it.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Joins a table of words with commas. The array comes by reference so that its length is deduced
// and the table needs no count or end mark; a null entry is not allowed, since each word is turned
// into a std::string.
template <std::size_t N>
std::string joined(const char* const (&words)[N]) {
  std::string out;
  // Each word is escaped on its own, before the separator goes in. An empty table gives an empty
  // string.
  for (const char* w : words) out += (out.empty() ? "" : ", ") + roff(w);
  return out;
}

// One tagged paragraph per option: its bold name with its italic value, the alias below.
template <typename Option, std::size_t N>
void options(std::ostream& out, const Option (&table)[N]) {
  // Works for a row type that has name, alias, value and text; value and alias may be null, name
  // and text may not.
  for (const Option& o : table) {
    out << ".TP\n";
    // .BI sets its arguments in turn bold and italic and joins them without a space, so the space
    // between name and value sits inside the quotes: "--size" with "WxH" gives .BI "\-\-size "
    // WxH.
    if (o.value) out << ".BI \"" << roff(o.name) << " \" " << roff(o.value) << "\n";
    else out << ".B " << roff(o.name) << "\n";
    // .PD 0 takes away the gap between paragraphs, so the alias's tag stands directly under the
    // name's; the bare .PD brings the default gap back before the next option.
    if (o.alias) out << ".PD 0\n.TP\n.B " << roff(o.alias) << "\n.PD\n";
    // The table's texts end without a full stop, so it is added here.
    out << roff(o.text) << ".\n";
  }
}

// Fixed prose alternates with parts made from the usage tables. The fixed strings carry roff
// requests and are written out raw, so a hyphen that must copy as a minus sign is escaped by hand
// in them; table text goes through roff() instead.
void gamePage(std::ostream& out, const std::string& version, const std::string& date) {
  namespace u = tintara::usage;
  // The version is escaped, so "1.2-rc1" becomes "1.2\-rc1"; the date goes in exactly as given on
  // the command line.
  out << ".TH TINTARA 6 \"" << date << "\" \"tintara " << roff(version) << "\" \"Games\"\n"
      << ".SH NAME\ntintara \\- portrait puzzle game of coloured cells\n"
      << ".SH SYNOPSIS\n.B tintara\n.RI [ options ]\n"
      << ".SH DESCRIPTION\n"
      << "A board of coloured cells hangs from the top of the screen and grows downwards as rows are "
         "pushed in. Drag the guide line to a column and let go to shoot a cell of the current colour "
         "up into it; groups of three or more cells of one colour vanish, the columns close up and "
         "cascades build chains. The modes are classic, super (bonus and clock cells) and frozen "
         "(ice and clock cells).\n"
      << ".PP\nWithout options the game opens a portrait window fitted to the display. Escape or "
         "Backspace is the back key; F11 or Alt+Enter switches fullscreen.\n"
      << ".SH OPTIONS\n";
  // A row added to the table appears in the page without a change here, but option names quoted in
  // the prose, such as \-\-script and \-\-data\-dir, are typed by hand and must follow a renaming.
  options(out, u::kOptions);
  // Every request has to begin a line of its own, which is why the strings break with \n around
  // each .B and .I.
  out << ".SH SCRIPTS\nA script given with\n.B \\-\\-script\nis read line by line; each line is one of:\n";
  for (const u::ScriptLine& l : u::kScriptLines) out << ".TP\n.B " << roff(l.syntax) << "\n" << roff(l.text) << ".\n";
  // The key and button lists come from arrays, so they follow the tables; only the words around
  // them are fixed.
  out << ".PP\nKey names: " << joined(u::kScriptKeys) << " (escape is back).\n"
      << ".PP\nController buttons: " << joined(u::kScriptPadButtons) << ".\n"
      << ".PP\n" << roff(u::kScriptNotes) << "\n"
      << ".SH EXIT STATUS\n0 when the game was left through its quit popup, by closing the window or at the end "
         "of a script; 1 on a failure; 2 for a bad option or script line.\n"
      << ".SH FILES\n.TP\n.I /usr/share/tintara\nthe game's pictures, sounds and layouts, found from the "
         "binary's own folder as\n.I ../share/tintara\n(a build tree keeps them in\n.IR res/ ).\n"
      << ".TP\n.I ~/.local/share/Quillon/Tintara\nsaved games and settings (under\n.B $XDG_DATA_HOME\nwhen it is set), unless\n.B \\-\\-data\\-dir\nsays otherwise.\n"
      << ".SH EXAMPLE\nA quick game without a window, driven by a script:\n.PP\n.nf\n.RS\n"
         "tintara \\-\\-headless \\-\\-size 720x1280 \\-\\-seed 7 \\-\\-play classic \\-\\-script game.script\n.RE\n.fi\n"
      << ".SH SEE ALSO\n.BR tintara\\-scores (1)\n";
}

// Long paragraphs without requests pass through roff() and keep plain hyphens in the source;
// strings that hold requests are written raw with hand-made escapes. Moving text from one kind to
// the other means changing its hyphens as well.
void scoresPage(std::ostream& out, const std::string& version, const std::string& date) {
  namespace u = scores::usage;
  // The two .B lines of the synopsis show the two ways to name a store, a directory or a database
  // URL; .br starts the second on a new line.
  out << ".TH TINTARA\\-SCORES 1 \"" << date << "\" \"tintara " << roff(version) << "\" \"User Commands\"\n"
      << ".SH NAME\ntintara\\-scores \\- online leaderboards server for Tintara\n"
      << ".SH SYNOPSIS\n.B tintara\\-scores\n.RI [ options ]\n.B \\-\\-data\n.I DIR\n.br\n"
         ".B tintara\\-scores\n.RI [ options ]\n.B \\-\\-database\n.I URL\n"
      << ".SH DESCRIPTION\n"
      << roff("Keeps the players and the records of the Tintara puzzle game and shows their boards, one per "
              "mode (classic, super and frozen). A record is sent as the game's replay file and the server "
              "plays its inputs again on the game's rules: the score is stored only when the replay reaches "
              "it, so a score edited in the file is refused, and the same game sent twice counts once.")
      << "\n.PP\n"
      << roff("Players are anonymous: registering gives an id and a random key, of which only a hash is "
              "kept. The game speaks JSON over HTTP under /v1/ (health, players, their names and bests, "
              "scores, leaderboards, metrics); every call but the health check and registering carries "
              "the key as a bearer token. Floods from one address or one player get 429 with Retry-After; "
              "no log line ever holds a key.")
      << "\n.PP\n"
      << roff("One line per request goes to standard error. SIGINT or SIGTERM stops the server after the "
              "requests under way.")
      << "\n.SH OPTIONS\n";
  // The same template as for the game's page, instantiated for the server's table.
  options(out, u::kOptions);
  out << ".PP\n" << roff(u::kNotes) << "\n"
      << ".SH EXIT STATUS\n0 when stopped by a signal; 1 when it cannot listen or open its store; 2 for a bad "
         "option.\n"
      << ".SH FILES\n.TP\n.I DIR/scores.db\nthe SQLite store of\n.BR \\-\\-data ,\nwith its write\\-ahead log "
         "beside it.\n"
      << ".TP\n.I /lib/systemd/system/tintara\\-scores.service\na unit that serves on 127.0.0.1:8090 with its "
         "store in\n.IR /var/lib/tintara\\-scores ;\ninstalled, not enabled.\n"
      << ".SH EXAMPLES\nOne machine, with the browser build on the same origin as the API:\n.PP\n.nf\n.RS\n"
         "tintara\\-scores \\-\\-listen 0.0.0.0:8090 \\-\\-data /var/lib/tintara\\-scores \\e\n"
         "    \\-\\-web /srv/tintara\n"
         ".RE\n.fi\n.PP\nSeveral servers over one PostgreSQL database, behind a load balancer that ends TLS "
         "and limits addresses itself:\n.PP\n.nf\n.RS\n"
         "tintara\\-scores \\-\\-listen 127.0.0.1:8090 \\-\\-address\\-rate 0 \\e\n"
         "    \\-\\-database postgresql://scores@db.example.org/tintara\n.RE\n.fi\n"
      << ".SH SEE ALSO\n.BR tintara (6)\n";
}

}  // namespace

// Exit codes: 0 when the page was written, 1 when the file could not be written, 2 for wrong
// arguments.
int main(int argc, char** argv) {
  // Five counts the program name and its four arguments. With another count the page stays empty
  // and fails the next test, so argv[2] to argv[4] are read only when they exist.
  const std::string page = argc == 5 ? argv[1] : "";
  if (page != "game" && page != "scores") {
    std::cerr << "usage: tintara-manpage game|scores VERSION DATE OUT\n";
    return 2;
  }
  // A failed open is not tested here: it leaves the stream in a failed state, the writes then do
  // nothing, and the test after close() reports it.
  std::ofstream out(argv[4], std::ios::trunc);
  if (page == "game") gamePage(out, argv[2], argv[3]);
  else scoresPage(out, argv[2], argv[3]);
  // Closing flushes what is still buffered, so a late write error, such as a full disk, is in the
  // stream's state before it is tested. Left to the destructor it would go unnoticed.
  out.close();
  if (!out) {
    std::cerr << "tintara-manpage: cannot write " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
