// Writes the manual page tintara.6 from the tables --help prints.
//   tintara-manpage VERSION DATE OUT
#include <fstream>
#include <iostream>
#include <string>

#include "shell/Usage.h"

namespace {

// Text for roff: hyphens as minus signs (options must copy and paste), backslashes
// escaped, and a line never starting with a control character.
std::string roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

template <std::size_t N>
std::string joined(const char* const (&words)[N]) {
  std::string out;
  for (const char* w : words) out += (out.empty() ? "" : ", ") + roff(w);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tintara-manpage VERSION DATE OUT\n";
    return 2;
  }
  const std::string version = argv[1], date = argv[2];
  std::ofstream out(argv[3], std::ios::trunc);
  namespace u = tintara::usage;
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
  for (const u::Option& o : u::kOptions) {
    out << ".TP\n";
    if (o.value) out << ".BI \"" << roff(o.name) << " \" " << roff(o.value) << "\n";
    else out << ".B " << roff(o.name) << "\n";
    if (o.alias) out << ".PD 0\n.TP\n.B " << roff(o.alias) << "\n.PD\n";
    out << roff(o.text) << ".\n";
  }
  out << ".SH SCRIPTS\nA script given with\n.B \\-\\-script\nis read line by line; each line is one of:\n";
  for (const u::ScriptLine& l : u::kScriptLines) out << ".TP\n.B " << roff(l.syntax) << "\n" << roff(l.text) << ".\n";
  out << ".PP\nKey names: " << joined(u::kScriptKeys) << " (escape is back).\n"
      << ".PP\nController buttons: " << joined(u::kScriptPadButtons) << ".\n"
      << ".PP\n" << roff(u::kScriptNotes) << "\n"
      << ".SH EXIT STATUS\n0 when the game was left through its quit popup, by closing the window or at the end "
         "of a script; 1 on a failure; 2 for a bad option or script line.\n"
      << ".SH FILES\n.TP\n.I /usr/share/tintara\nthe game's pictures, sounds and layouts, found from the "
         "binary's own folder as\n.I ../share/tintara\n(a build tree keeps them in\n.IR res/ ).\n"
      << ".TP\n.I ~/.local/share/Quillon/Tintara\nsaved games and settings (under\n.B $XDG_DATA_HOME\nwhen it is set), unless\n.B \\-\\-data\\-dir\nsays otherwise.\n"
      << ".SH EXAMPLE\nA quick game without a window, driven by a script:\n.PP\n.nf\n.RS\n"
         "tintara \\-\\-headless \\-\\-size 720x1280 \\-\\-seed 7 \\-\\-play classic \\-\\-script game.script\n.RE\n.fi\n";
  out.close();
  if (!out) {
    std::cerr << "tintara-manpage: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
