#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// The argument style the render benchmarks share:
//   bench [n1] [n2] ... [name=value] ... [flag] ...
// Leading bare numbers fill the positional options in order (e.g. notes,
// unison, seconds); a bare word that is no flag fills the next positional
// option that takes words (wordNames, e.g. a filter type name); "name=value"
// sets a named option; a bare word is a flag.
// Anything unknown, a bad number or a value out of range prints why and the
// program exits with code 2 (see finish()).
class FenkBenchArgs
{
public:
    FenkBenchArgs (int argc, char** argv, std::vector<std::string> positionalNames,
                   std::set<std::string> optionNames, std::set<std::string> flagNames, std::string openNamePrefix = {},
                   std::set<std::string> wordNames = {})
        : positional (std::move (positionalNames)), options (std::move (optionNames)), flags (std::move (flagNames)),
          openPrefix (std::move (openNamePrefix)), words (std::move (wordNames))
    {
        size_t nextPositional = 0;
        for (int a = 1; a < argc; ++a)
        {
            const std::string arg = argv[a];
            const auto eq = arg.find ('=');
            if (eq != std::string::npos)
            {
                const auto name = arg.substr (0, eq);
                if (options.count (name) == 0 && ! isOpenName (name))
                    fail ("unknown option \"" + name + "\"");
                values[name] = arg.substr (eq + 1);
                order.push_back (name);
            }
            else if (flags.count (arg) != 0)
                present.insert (arg);
            else if (nextPositional < positional.size() && looksNumeric (arg))
                values[positional[nextPositional++]] = arg;
            else if (const auto slot = nextWordSlot (nextPositional); slot < positional.size())
            {
                values[positional[slot]] = arg;
                nextPositional = slot + 1;
            }
            else
                fail ("unknown argument \"" + arg + "\"");
        }
    }

    // "prefix<name>=value" options beyond the fixed ones (openNamePrefix,
    // e.g. parameter IDs): the caller checks each name and reports unknown
    // ones with fail().
    std::vector<std::pair<std::string, std::string>> openOptions() const
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& name : order)
            if (options.count (name) == 0 && isOpenName (name))
                out.emplace_back (name.substr (openPrefix.size()), values.at (name));
        return out;
    }

    bool has (const std::string& flag) const { return present.count (flag) != 0; }
    bool given (const std::string& name) const { return values.count (name) != 0; }
    std::string text (const std::string& name, const std::string& fallback) const
    {
        const auto it = values.find (name);
        return it != values.end() ? it->second : fallback;
    }

    int integer (const std::string& name, int fallback, int lo, int hi)
    {
        const auto it = values.find (name);
        if (it == values.end())
            return fallback;
        char* end = nullptr;
        const long v = std::strtol (it->second.c_str(), &end, 10);
        if (end == it->second.c_str() || *end != '\0')
            return fail (name + " needs a whole number, not \"" + it->second + "\""), fallback;
        if (v < lo || v > hi)
            return fail (name + " must be " + std::to_string (lo) + ".." + std::to_string (hi) + ", not " + it->second), fallback;
        return (int) v;
    }

    double number (const std::string& name, double fallback, double lo, double hi)
    {
        const auto it = values.find (name);
        if (it == values.end())
            return fallback;
        char* end = nullptr;
        const double v = std::strtod (it->second.c_str(), &end);
        if (end == it->second.c_str() || *end != '\0' || ! std::isfinite (v))
            return fail (name + " needs a number, not \"" + it->second + "\""), fallback;
        if (v < lo || v > hi)
            return fail (name + " is out of range: " + it->second), fallback;
        return v;
    }

    void fail (const std::string& why) { errors.push_back (why); }
    // What finish() will print, in the order found.
    const std::vector<std::string>& problems() const noexcept { return errors; }

    // Prints every error and the usage to stderr when there was one; the
    // exit code the program is to end with: 2 then, else 0.
    int report (const char* usage) const
    {
        if (errors.empty())
            return 0;
        for (const auto& e : errors)
            std::fprintf (stderr, "error: %s\n", e.c_str());
        std::fprintf (stderr, "usage: %s\n", usage);
        return 2;
    }

    // Exits 2 after the report when there was an error; call after reading
    // all options and before the run.
    void finish (const char* usage) const
    {
        if (const int code = report (usage); code != 0)
            std::exit (code);
    }

private:
    static bool looksNumeric (const std::string& s)
    {
        char* end = nullptr;
        std::strtod (s.c_str(), &end);
        return ! s.empty() && end != s.c_str() && *end == '\0';
    }
    // The first positional option from `from` on that takes a word (or past the end).
    size_t nextWordSlot (size_t from) const
    {
        while (from < positional.size() && words.count (positional[from]) == 0)
            ++from;
        return from;
    }
    bool isOpenName (const std::string& name) const
    {
        return ! openPrefix.empty() && name.size() > openPrefix.size() && name.compare (0, openPrefix.size(), openPrefix) == 0;
    }

    std::vector<std::string> positional;
    std::set<std::string> options, flags;
    std::string openPrefix;
    std::set<std::string> words;
    std::set<std::string> present;
    std::map<std::string, std::string> values;
    std::vector<std::string> order, errors;
};

// The filter type names of filter 1, in the order of its type menu.
inline int fenkBenchFilterType (const std::string& text)
{
    static const char* names[] = { "LP", "BP", "HP", "CMB", "LADDER", "DIODE", "FORMANT", "NOTCH", "PHASER", "RESO" };
    for (int i = 0; i < 10; ++i)
        if (text == names[i])
            return i;
    return -1;
}
inline const char* fenkBenchFilterName (int type)
{
    static const char* names[] = { "LP", "BP", "HP", "CMB", "LADDER", "DIODE", "FORMANT", "NOTCH", "PHASER", "RESO" };
    return type >= 0 && type < 10 ? names[type] : "off";
}
