// assetgen: turns the art sources of res/ into the generated resource tree.
//
//   assetgen --src <res> --out <build/res> [--atlas NAME]... [--loose] [--all] [--check] [--depfile <file> <target>]
//   assetgen --src <res> --icons <hicolor dir> [--depfile <file> <target>]
//   assetgen --mockup <layout.gui> <out.png> [--res <build/res>] [--samples <res/art/mockup-samples.json>] [--size WxH]
#include "Generate.h"
#include "Manifest.h"
#include "Mockup.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Returns the exit code as well as printing, so main can end with `return usage()`. Code 2 marks a
// bad command line, apart from 1 for a failed run and 3 for a mockup that reports failure.
int usage() {
    std::cerr << "usage: assetgen --src RES --out OUT [--atlas NAME]... [--loose] [--all] [--check] [--depfile FILE TARGET]\n"
                 "       assetgen --src RES --icons HICOLOR_DIR [--depfile FILE TARGET]\n"
                 "       assetgen --mockup LAYOUT.gui OUT.png [--res GENERATED_RES] [--samples SAMPLES.json] [--size WxH]\n";
    return 2;
}

// A make-style dependency list: the target depends on the art files the run has read.
void writeDepfile(const std::filesystem::path& path, const std::filesystem::path& target, const assetgen::Manifest& m) {
    auto escaped = [](const std::filesystem::path& p) {
        std::string out;
        for (char c : p.string()) {
            if (c == ' ' || c == '#') out += '\\';
            if (c == '$') out += '$';
            out += c;
        }
        return out;
    };
    std::ofstream f(path, std::ios::trunc);
    f << escaped(target) << ":";
    for (const auto& [p, text] : m.filesRead) f << " \\\n  " << escaped(p);
    f << "\n";
    // Stream errors stick, so this one test covers a failed open as well as the insertions above.
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path src, out, res, icons;
    std::vector<std::string> atlases;
    bool loose = false, all = false, checkOnly = false;
    std::filesystem::path mockGui, mockOut, mockSamples, depfile, depTarget;
    int screenW = 0, screenH = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        // Captures i by reference and moves it on, so the loop doesn't read the value as an
        // option. The following word is taken as it is, even if it begins with `--`.
        auto next = [&]() -> std::string {
            if (i + 1 >= args.size()) throw std::runtime_error(args[i] + " needs a value");
            return args[++i];
        };
        try {
            if (args[i] == "--src") src = next();
            else if (args[i] == "--out") out = next();
            else if (args[i] == "--res") res = next();
            else if (args[i] == "--icons") icons = next();
            else if (args[i] == "--atlas") atlases.push_back(next());
            else if (args[i] == "--loose") loose = true;
            else if (args[i] == "--all") all = true;
            else if (args[i] == "--check") checkOnly = true;
            else if (args[i] == "--depfile") {
                // Two separate statements fix the order: first the file, then the target.
                depfile = next();
                depTarget = next();
            } else if (args[i] == "--samples") {
                mockSamples = next();
            } else if (args[i] == "--size") {
                std::string v = next();
                size_t x = v.find('x');
                if (x == std::string::npos) throw std::runtime_error("--size needs WxH, not " + v);
                // For `1280x720`, x is 4, giving 1280 and 720. std::stoi throws when a side has no
                // leading number or overflows, and the catch below turns that into the usage text.
                screenW = std::stoi(v.substr(0, x));
                screenH = std::stoi(v.substr(x + 1));
                if (screenW <= 0 || screenH <= 0) throw std::runtime_error("--size needs a positive WxH");
            } else if (args[i] == "--mockup") {
                mockGui = next();
                mockOut = next();
            } else return usage();
        } catch (const std::exception& e) {
            std::cerr << "assetgen: " << e.what() << "\n";
            return usage();
        }
    }

    try {
        // Mockup mode comes first and needs neither --src nor a manifest.
        if (!mockGui.empty()) {
            // Without --res the resource root is taken two levels up from the layout:
            // `res/gui/menu.gui` gives `res`.
            if (res.empty()) res = mockGui.parent_path().parent_path();
            return assetgen::renderMockup(mockGui, mockOut, res, mockSamples, screenW, screenH) == 0 ? 0 : 3;
        }
        if (src.empty() || (out.empty() && icons.empty() && !checkOnly)) return usage();
        assetgen::Manifest m = assetgen::loadManifest(src / "art");
        for (const auto& w : m.warnings) std::cerr << "assetgen: warning: " << w << "\n";
        auto problems = assetgen::checkManifest(m);
        for (const auto& p : problems) std::cerr << "assetgen: " << p << "\n";
        // Stops before any writer runs, so a manifest with problems produces no output. Warnings
        // alone don't stop the run.
        if (!problems.empty()) return 1;
        if (checkOnly) return 0;
        if (all) {
            // Drops names given with --atlas, since the loop adds every atlas of the manifest and
            // they would otherwise be written twice.
            atlases.clear();
            for (const auto& [name, rule] : m.atlases) atlases.push_back(name);
            loose = true;
        }
        if (!icons.empty()) assetgen::writeIcons(m, icons);
        for (const auto& a : atlases) assetgen::writeAtlas(m, a, out);
        if (loose) assetgen::writeLoose(m, out);
        // Comes last so that the list holds every path recorded in m by then. If a writer throws,
        // this is skipped and an existing depfile stays unchanged.
        if (!depfile.empty()) writeDepfile(depfile, depTarget, m);
    } catch (const std::exception& e) {
        std::cerr << "assetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
