/*
 * Compiles the text form of a map into the bytes of a placement file. CompileMapText takes the
 * text line by line, SplitLine cuts each line into tokens, and a LineReader turns tokens into
 * values, adding mistakes to one error list shared by the whole run. Ordinary lines must also pass
 * a range check, which raw lines skip. A bad line gives no record but reading goes on, so one run
 * can report mistakes from many lines; the records are encoded only if the list is still empty at
 * the end.
 */
#include "map_compiler.h"

#include "map_syntax.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

namespace mapc {

namespace {

// Both numbers count tokens, so the word raw itself is one of the 13.
constexpr std::size_t kOrdinaryFields = 9; // kind table index  x y z  pitch yaw roll
constexpr std::size_t kRawFields = 13; // raw kind table index  x y z w  pitch yaw roll w  reserved

// The text is a view into the source passed to CompileMapText and is valid only as long as that
// is. Columns count from 1.
struct Token {
    std::string_view text;
    int column = 0;
    int endColumn = 0; // the column just past the token
};

// The carriage return counts as a blank, so lines ending in CR LF leave no stray character on
// their last token.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The tokens of a line up to its comment.
std::vector<Token> SplitLine(std::string_view line)
{
    std::vector<Token> tokens;
    int column = 1;
    std::size_t i = 0;
    // A '#' ends the line even inside a word: "1.5#note" gives the token "1.5".
    while (i < line.size() && line[i] != '#') {
        if (IsBlank(line[i])) {
            ++i;
            ++column;
            continue;
        }
        Token token { {}, column, column };
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and do not move the column, so
            // a two-byte letter counts as one column while i still advances by two.
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
                ++token.endColumn;
            ++i;
        }
        token.text = line.substr(start, i - start);
        column = token.endColumn;
        tokens.push_back(token);
    }
    return tokens;
}

// Tells Float what the number is for, because the degree suffix is accepted for rotations only.
enum class FloatUse { Position, Rotation };

// Reads the fields of one line, recording each mistake against its token.
class LineReader {
public:
    // The error list is held by reference and must outlive the reader; CompileMapText makes a new
    // reader for each line over the same list. The raw flag loosens the rules of Float.
    LineReader(int line, bool raw, std::vector<CompileError>& errors)
        : line_(line)
        , raw_(raw)
        , errors_(errors)
    {
    }

    void Fail(int column, std::string message) { errors_.push_back({ line_, column, std::move(message) }); }
    void Fail(const Token& token, std::string message) { Fail(token.column, std::move(message)); }

    std::optional<std::int32_t> Int(const Token& token)
    {
        // Parsing into 64 bits separates numbers that are too large from words that are no
        // numbers. "3000000000" parses and then fails the 32-bit limits, a number too long even
        // for 64 bits gives result_out_of_range, and both get the range message. "12x" and "1.5"
        // stop early and are reported as not whole.
        std::int64_t value = 0;
        const char* end = token.text.data() + token.text.size();
        const auto [at, error] = std::from_chars(token.text.data(), end, value);
        if (error == std::errc::result_out_of_range
            || (error == std::errc() && at == end && (value < INT32_MIN || value > INT32_MAX))) {
            Fail(token, Quoted(token) + " is outside the 32-bit range");
            return std::nullopt;
        }
        if (error != std::errc() || at != end) {
            Fail(token, Quoted(token) + " is not a whole number");
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }

    // A word of the given vocabulary or a plain number.
    std::optional<std::int32_t> Named(const Token& token,
        std::optional<std::int32_t> (*ofWord)(std::string_view), const char* what, const char* words)
    {
        // Words of the vocabulary come first. A number is accepted even if it stands for no known
        // kind or table; for ordinary lines CheckRanges catches that later.
        if (const std::optional<std::int32_t> value = ofWord(token.text))
            return value;
        // Only a token that starts like a number goes on to Int, so a misspelt word gets the
        // message that lists the valid words.
        if (token.text.empty() || (token.text[0] != '-' && (token.text[0] < '0' || token.text[0] > '9'))) {
            Fail(token, Quoted(token) + " is not a " + what + " (" + words + " or a number)");
            return std::nullopt;
        }
        return Int(token);
    }

    std::optional<std::int32_t> Kind(const Token& token)
    {
        return Named(token, KindOfWord, "kind", "map, player, chara");
    }

    std::optional<std::int32_t> Table(const Token& token)
    {
        return Named(token, TableOfWord, "table", "chara, sphere, stage, weapon");
    }

    // Reads a plain number, a rotation in degrees or, on raw lines, a bit pattern. The suffix is
    // cut from a copy, so messages still quote the token as it was written.
    std::optional<float> Float(const Token& token, FloatUse use)
    {
        std::string_view text = token.text;
        const bool degrees = text.ends_with(kDegreeSuffix);
        if (degrees) {
            if (use != FloatUse::Rotation) {
                Fail(token, "degrees (" + Quoted(token) + ") are for rotations only");
                return std::nullopt;
            }
            text.remove_suffix(kDegreeSuffix.size());
        }
        // On an ordinary line "0x3f800000" falls through to Parse, which stops at the x and
        // reports that it is not a number.
        if (raw_ && !degrees && text.starts_with("0x"))
            return Bits(token);
        std::optional<float> value;
        if (degrees) {
            // The conversion to radians runs in double and is rounded to float once; 90 degrees
            // become about 1.5707964.
            if (const std::optional<double> d = Parse<double>(token, text))
                value = static_cast<float>(*d * (std::numbers::pi / 180.0));
        } else {
            value = Parse<float>(token, text);
        }
        // from_chars also accepts "inf" and "nan", so ordinary lines need this test. Raw lines let
        // such values through.
        if (value && !raw_ && !std::isfinite(*value)) {
            Fail(token, Quoted(token) + " is not a finite number");
            return std::nullopt;
        }
        return value;
    }

private:
    static std::string Quoted(const Token& token) { return "\"" + std::string(token.text) + "\""; }

    template <class T> std::optional<T> Parse(const Token& token, std::string_view text)
    {
        T value {};
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc::result_out_of_range) {
            Fail(token, Quoted(token) + " is outside the float range");
            return std::nullopt;
        }
        // Anything left over after the number is an error. The text is empty when the token was
        // nothing but the degree suffix.
        if (error != std::errc() || at != end || text.empty()) {
            Fail(token, Quoted(token) + " is not a number");
            return std::nullopt;
        }
        return value;
    }

    // A float written as its bit pattern, 0x and eight hex digits.
    std::optional<float> Bits(const Token& token)
    {
        // Float has already matched the "0x", which from_chars does not accept in base 16, so
        // parsing starts behind it.
        std::uint32_t bits = 0;
        const char* begin = token.text.data() + 2;
        const char* end = token.text.data() + token.text.size();
        const auto [at, error] = std::from_chars(begin, end, bits, 16);
        // The length of 10 enforces exactly eight digits: "0x3f800000" gives 1.0, while "0x1"
        // parses but is refused.
        if (token.text.size() != 10 || error != std::errc() || at != end) {
            Fail(token, Quoted(token) + " is not a float bit pattern (0x and eight hex digits)");
            return std::nullopt;
        }
        return std::bit_cast<float>(bits);
    }

    int line_;
    bool raw_;
    std::vector<CompileError>& errors_;
};

// Reads on after a bad component, so every bad one is reported. The caller must have checked that
// enough tokens follow. With three components w stays 1, the value an ordinary line stands for.
std::optional<dx::Vec4> ReadVec(LineReader& reader, const Token* tokens, int components, FloatUse use)
{
    dx::Vec4 v { 0, 0, 0, 1 };
    float* out[] = { &v.x, &v.y, &v.z, &v.w };
    bool ok = true;
    for (int i = 0; i < components; ++i) {
        const std::optional<float> value = reader.Float(tokens[i], use);
        ok = ok && value;
        if (value)
            *out[i] = *value;
    }
    return ok ? std::optional(v) : std::nullopt;
}

bool HasFieldCount(LineReader& reader, const std::vector<Token>& tokens, std::size_t fields, const char* form)
{
    if (tokens.size() == fields)
        return true;
    // Points at the first token too many, or just past the last one when some are missing. With 9
    // fields expected, 11 tokens point at the tenth and 7 at the end of the seventh. The line must
    // have at least one token, which CompileMapText ensures by skipping empty ones.
    const int column = tokens.size() > fields ? tokens[fields].column : tokens.back().endColumn;
    reader.Fail(column,
        std::string(form) + " has " + std::to_string(fields) + " fields; this line has "
            + std::to_string(tokens.size()));
    return false;
}

std::string RangeMessage(const MapPlacementRecord& record, RangeFault fault)
{
    switch (fault) {
    case RangeFault::Kind:
        return "kind " + std::to_string(record.kind) + " is none of map (0), player (1) and chara (2)";
    case RangeFault::Table:
        return "table " + std::to_string(record.tableChoice)
            + " is none of chara (0), sphere (1), stage (3) and weapon (4)";
    // Here the model index is at fault; the message gives the last valid row, so a table of 40
    // rows reads "rows 0 to 39".
    default:
        return "model index " + std::to_string(record.modelIndex) + " is outside the "
            + std::string(WordOfTable(record.tableChoice)) + " table (rows 0 to "
            + std::to_string(ModelTableRows(record.tableChoice) - 1) + ")";
    }
}

// kind table index  x y z  pitch yaw roll
std::optional<MapPlacementRecord> ReadOrdinary(LineReader& reader, const std::vector<Token>& tokens)
{
    // The fixed token positions below rely on this count, so it has to come first.
    if (!HasFieldCount(
            reader, tokens, kOrdinaryFields, "a record (kind, table, model index, x y z, pitch yaw roll)"))
        return std::nullopt;
    // All fields are read before any result is tested, so a single line can report several
    // mistakes.
    const std::optional<std::int32_t> kind = reader.Kind(tokens[0]);
    const std::optional<std::int32_t> table = reader.Table(tokens[1]);
    const std::optional<std::int32_t> index = reader.Int(tokens[2]);
    const std::optional<dx::Vec4> position = ReadVec(reader, &tokens[3], 3, FloatUse::Position);
    const std::optional<dx::Vec4> rotation = ReadVec(reader, &tokens[6], 3, FloatUse::Rotation);
    if (!kind || !table || !index || !position || !rotation)
        return std::nullopt;
    // The record holds the model index before the table, while the text has the table first. The
    // reserved field is 0.
    const MapPlacementRecord record { *kind, *index, *table, *position, *rotation, 0 };
    const RangeFault fault = CheckRanges(record);
    if (fault == RangeFault::None)
        return record;
    // Picks the token the fault belongs to: 0 is the kind, 1 the table and 2 the model index.
    const int field = fault == RangeFault::Kind ? 0 : fault == RangeFault::Table ? 1 : 2;
    reader.Fail(tokens[field], RangeMessage(record, fault));
    return std::nullopt;
}

// raw kind table index  x y z w  pitch yaw roll w  reserved
std::optional<MapPlacementRecord> ReadRaw(LineReader& reader, const std::vector<Token>& tokens)
{
    if (!HasFieldCount(reader, tokens, kRawFields,
            "a raw record (raw, kind, table, model index, x y z w, pitch yaw roll w, reserved)"))
        return std::nullopt;
    // Positions are one higher than in an ordinary line because token 0 is the word raw. Values
    // only have to parse here; no range check follows.
    const std::optional<std::int32_t> kind = reader.Kind(tokens[1]);
    const std::optional<std::int32_t> table = reader.Table(tokens[2]);
    const std::optional<std::int32_t> index = reader.Int(tokens[3]);
    const std::optional<dx::Vec4> position = ReadVec(reader, &tokens[4], 4, FloatUse::Position);
    const std::optional<dx::Vec4> rotation = ReadVec(reader, &tokens[8], 4, FloatUse::Rotation);
    const std::optional<std::int32_t> reserved = reader.Int(tokens[12]);
    if (!kind || !table || !index || !position || !rotation || !reserved)
        return std::nullopt;
    return MapPlacementRecord { *kind, *index, *table, *position, *rotation, *reserved };
}

} // namespace

CompiledMap CompileMapText(std::string_view text, bool allowRaw)
{
    CompiledMap result;
    std::vector<MapPlacementRecord> records;
    std::optional<std::int32_t> count;
    int lineNumber = 0;
    // The end of the text counts as a possible line start, so a last line without a newline is
    // read like the others. Text that ends in a newline gives one more, empty line, which is
    // skipped.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::vector<Token> tokens = SplitLine(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (tokens.empty())
            continue;
        // A count line is treated as raw as well, so both forms depend on allowRaw.
        const bool raw = tokens[0].text == "raw" || tokens[0].text == "count";
        LineReader reader(lineNumber, raw, result.errors);
        if (raw && !allowRaw) {
            reader.Fail(tokens[0],
                "\"" + std::string(tokens[0].text)
                    + "\" lines write fields unchecked; they need --allow-raw");
            continue;
        }
        if (tokens[0].text == "count") {
            // The count line may stand anywhere among the records, but a second one after a valid
            // first is an error.
            if (count) {
                reader.Fail(tokens[0], "a second count line");
            } else if (HasFieldCount(reader, tokens, 2, "a count line (count, number of records)")) {
                count = reader.Int(tokens[1]);
            }
            continue;
        }
        const std::optional<MapPlacementRecord> record
            = raw ? ReadRaw(reader, tokens) : ReadOrdinary(reader, tokens);
        if (record)
            records.push_back(*record);
    }
    // A given count wins even when it disagrees with the records: "count 5" with three records
    // passes on 5 and those three. Without one, the number of records is used.
    if (result.errors.empty())
        result.bytes = EncodeMapPlacement(count.value_or(static_cast<std::int32_t>(records.size())), records);
    return result;
}

} // namespace mapc
