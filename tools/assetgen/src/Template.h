// Expands the {{placeholders}} of an SVG template fragment.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace assetgen {

using Params = std::map<std::string, std::string>;

// What a template may pull in besides its own parameters.
struct TemplateContext {
    // Reads res/art/<relative path>; throws when missing.
    std::function<std::string(const std::string&)> readFile;
    // Returns the expanded body and size of another frame, for {{frame NAME x y w h}}.
    std::function<std::string(const std::string& name, double& w, double& h)> frameBody;
    // Measures a text in the display face at size 1 (width per unit of font size).
    std::function<double(const std::string& text, bool bold)> textWidth;
};

// Placeholders:
//   {{key}}                      parameter value, XML-escaped
//   {{= expr}}                   arithmetic on numeric parameters: + - * / ( ) min max floor
//   {{svg:key}}                  the fragment glyphs/<value of key>.svg (expanded with the same parameters)
//   {{let n = expr}}             names a number for the rest of the text (prints nothing)
//   {{let n = fit(key, maxWidth, maxSize)}}  the bold font size that fits the text of key into maxWidth
//   {{let n = measure(key, size)}}  the width of the text of key at that bold font size
//   {{frame NAME x y w h}}       another frame's drawing placed into the box (expressions allowed)
// An unknown key or a bad expression throws std::runtime_error naming it.
std::string expandTemplate(const std::string& text, const Params& params, const TemplateContext& ctx,
                           int depth = 0);

double evalExpression(const std::string& expr, const Params& params);

std::string xmlEscape(const std::string& s);

std::string formatNumber(double v);

}  // namespace assetgen
