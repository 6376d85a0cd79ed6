/*
 * Expands SVG template text by scanning for {{...}} and replacing each placeholder according to
 * its prefix. Arithmetic goes to a recursive-descent parser that reads names from the same
 * parameter map the placeholders use. Computed numbers are stored back into that map as text, so a
 * {{let}} must stand before the places that use its name. Glyph fragments are expanded by
 * recursion, while files, frames and text widths come through the callbacks in TemplateContext.
 */
#include "Template.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// Evaluates while it parses, one method per precedence level: sum calls product, product calls
// unary, unary calls primary, and primary returns to sum for parentheses and function arguments.
// The expression and the parameters are held by reference, so both must outlive the parser.
class ExprParser {
public:
    ExprParser(const std::string& s, const Params& p) : s_(s), p_(p) {}

    double parse() {
        double v = sum();
        skip();
        // Leftover text is an error: in "2 3" the sum stops after 2 and the 3 is reported.
        if (i_ != s_.size()) fail("unexpected '" + s_.substr(i_) + "'");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw std::runtime_error("expression \"" + s_ + "\": " + why);
    }
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Skips blanks first, then consumes c if it is next. On a mismatch the character stays for the
    // caller to try something else.
    bool eat(char c) {
        skip();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // The loop makes operators group from the left: 10 - 4 - 3 gives 3, not 9.
    double sum() {
        double v = product();
        for (;;) {
            if (eat('+')) v += product();
            else if (eat('-')) v -= product();
            else return v;
        }
    }
    double product() {
        double v = unary();
        for (;;) {
            if (eat('*')) v *= unary();
            else if (eat('/')) {
                double d = unary();
                if (d == 0) fail("division by zero");
                v /= d;
            } else return v;
        }
    }
    // The sign binds tighter than * and /, and it may follow an operator, as in 2 * -3.
    double unary() {
        if (eat('-')) return -unary();
        return primary();
    }
    double primary() {
        skip();
        if (eat('(')) {
            double v = sum();
            if (!eat(')')) fail("missing ')'");
            return v;
        }
        if (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) {
            size_t used = 0;
            // stod stops at the first character that does not belong to the number, and used tells
            // how far to advance.
            double v = std::stod(s_.substr(i_), &used);
            i_ += used;
            return v;
        }
        std::string id;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) id += s_[i_++];
        if (id.empty()) fail("expected a value");
        // Function names are tested before the parameters, so a parameter called floor, min or max
        // cannot be read in an expression.
        if (id == "floor") {
            if (!eat('(')) fail("expected '(' after floor");
            double a = sum();
            if (!eat(')')) fail("missing ')'");
            return std::floor(a);
        }
        if (id == "min" || id == "max") {
            if (!eat('(')) fail("expected '(' after " + id);
            double a = sum();
            // One argument is enough: min(3) gives 3.
            std::vector<double> rest;
            while (eat(',')) rest.push_back(sum());
            if (!eat(')')) fail("missing ')'");
            for (double b : rest) a = (id == "min") ? std::min(a, b) : std::max(a, b);
            return a;
        }
        auto it = p_.find(id);
        if (it == p_.end()) fail("unknown name " + id);
        try {
            size_t used = 0;
            double v = std::stod(it->second, &used);
            // The whole value must be numeric. For "12px" stod reads 2 of 4 characters, and this
            // throw joins stod's own failures in the handler below, which names the parameter.
            if (used != it->second.size()) throw std::invalid_argument("");
            return v;
        } catch (const std::exception&) {
            fail(id + " is not a number: " + it->second);
        }
    }

    const std::string& s_;
    const Params& p_;
    size_t i_ = 0;
};

// The key is matched exactly, blanks included, so {{ title }} looks for a name with spaces around
// it.
std::string lookup(const Params& params, const std::string& key) {
    auto it = params.find(key);
    if (it == params.end()) throw std::runtime_error("template: unknown placeholder {{" + key + "}}");
    return it->second;
}

std::vector<std::string> splitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

double evalExpression(const std::string& expr, const Params& params) {
    return ExprParser(expr, params).parse();
}

// Near-whole values print as integers, others with up to four decimals: 2.5 becomes "2.5000" and
// then "2.5". Since {{let}} stores this text, precision is cut there too: 1/3 is kept as 0.3333,
// and three times that gives 0.9999.
std::string formatNumber(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string expandTemplate(const std::string& text, const Params& outer, const TemplateContext& ctx, int depth) {
    // The outermost text has depth 0 and each glyph fragment adds one, so a glyph that includes
    // itself ends here instead of recursing without limit.
    if (depth > 8) throw std::runtime_error("template: frames or glyphs nest too deeply");
    Params params = outer;  // {{let}} adds names for the rest of this text
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t open = text.find("{{", pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        size_t close = text.find("}}", open + 2);
        if (close == std::string::npos) throw std::runtime_error("template: unclosed {{");
        std::string inner = text.substr(open + 2, close - open - 2);
        // Moved past the placeholder before it is handled, so the early continue below cannot meet
        // it again.
        pos = close + 2;

        if (!inner.empty() && inner[0] == '=') {
            out += formatNumber(evalExpression(inner.substr(1), params));
        } else if (inner.rfind("svg:", 0) == 0) {
            std::string name = lookup(params, inner.substr(4));
            // An empty value means no glyph, and nothing is drawn.
            if (name.empty()) continue;
            // The fragment is inserted as markup, unescaped. It sees names set so far, but its own
            // {{let}} names stay in its copy of the parameters.
            out += expandTemplate(ctx.readFile("glyphs/" + name + ".svg"), params, ctx, depth + 1);
        } else if (inner.rfind("let ", 0) == 0) {
            // let NAME = EXPR, or let NAME = fit(key, maxWidth, maxSize)
            size_t eq = inner.find('=');
            if (eq == std::string::npos) throw std::runtime_error("template: let needs NAME = value in {{" + inner + "}}");
            auto trim = [](std::string v) {
                size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
                return a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
            };
            std::string name = trim(inner.substr(4, eq - 4));
            std::string value = trim(inner.substr(eq + 1));
            // The call must be the whole value, because the expression parser does not know
            // measure or fit and would treat them as parameter names.
            if (value.rfind("measure(", 0) == 0 && value.back() == ')') {
                // measure(key, size): the width of the text of key at that bold font size
                std::string argText = value.substr(8, value.size() - 9);
                size_t comma = argText.find(',');
                if (comma == std::string::npos)
                    throw std::runtime_error("template: measure needs (key, size) in {{" + inner + "}}");
                std::string label = lookup(params, trim(argText.substr(0, comma)));
                double size = evalExpression(argText.substr(comma + 1), params);
                params[name] = formatNumber(label.empty() ? 0 : ctx.textWidth(label, true) * size);
            } else if (value.rfind("fit(", 0) == 0 && value.back() == ')') {
                std::string argText = value.substr(4, value.size() - 5);
                // Split at the commas outside parentheses.
                size_t a = std::string::npos, b = std::string::npos;
                // For "title, max(10, w), 40" the comma inside max sits at nesting 1 and is passed
                // over, which leaves three parts.
                int nest = 0;
                for (size_t k = 0; k < argText.size(); ++k) {
                    char c = argText[k];
                    if (c == '(') ++nest;
                    else if (c == ')') --nest;
                    else if (c == ',' && nest == 0) (a == std::string::npos ? a : b) = k;
                }
                if (a == std::string::npos || b == std::string::npos)
                    throw std::runtime_error("template: fit needs (key, maxWidth, maxSize) in {{" + inner + "}}");
                std::string key = trim(argText.substr(0, a));
                double maxWidth = evalExpression(argText.substr(a + 1, b - a - 1), params);
                double maxSize = evalExpression(argText.substr(b + 1), params);
                std::string label = lookup(params, key);
                double unit = label.empty() ? 0 : ctx.textWidth(label, true);
                double size = maxSize;
                // With unit 6, maxWidth 100 and maxSize 40 the text would be 240 wide, so the size
                // drops to 16.67. An empty label keeps maxSize and avoids a division by zero.
                if (unit > 0 && unit * size > maxWidth) size = maxWidth / unit;
                // Rounds down to a tenth, because rounding up could exceed maxWidth: 16.67 becomes
                // 16.6, which is 99.6 wide.
                params[name] = formatNumber(std::floor(size * 10) / 10);
            } else {
                params[name] = formatNumber(evalExpression(value, params));
            }
        } else if (inner.rfind("frame ", 0) == 0) {
            // Blanks separate the arguments, so an expression here must have none: 10+4 is one
            // word, 10 + 4 is three.
            auto words = splitWords(inner.substr(6));
            if (words.size() != 5) throw std::runtime_error("template: frame needs NAME x y w h in {{" + inner + "}}");
            double fw = 0, fh = 0;
            // frameBody fills in fw and fh, the frame's own size. Both must be non-zero, as they
            // are divisors below.
            std::string body = ctx.frameBody(words[0], fw, fh);
            double x = evalExpression(words[1], params), y = evalExpression(words[2], params);
            double w = evalExpression(words[3], params), h = evalExpression(words[4], params);
            // The axes scale separately: a 100x50 frame in a 50x50 box gets scale(0.5 1) and is
            // squeezed sideways.
            out += "<g transform=\"translate(" + formatNumber(x) + " " + formatNumber(y) + ") scale(" +
                   formatNumber(w / fw) + " " + formatNumber(h / fh) + ")\">" + body + "</g>";
        } else {
            out += xmlEscape(lookup(params, inner));
        }
    }
    return out;
}

}  // namespace assetgen
