/*
 * Compiles script text into the bytes of a script file and collects located errors on the way.
 * Assembler::Run takes the source line by line; Line splits it into tokens, records a label and
 * hands the rest to a directive or a command, whose bytes are appended to out_. Because out_
 * starts with the signature, its size is the file offset of the next byte, which is what labels
 * store. Jumps to labels are first written as zeros and patched by ResolveFixups after the last
 * line. An error withholds the bytes, but the remaining lines are still checked.
 */
#include "assembler.h"

#include "platform/text/utf8.h"
#include "scripting/script_format.h"
#include "source_line.h"
#include "text_encoding.h"
#include "text_window.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>

namespace scriptc {

namespace {

using script::OpcodeInfo;

// Bounds the index that .var may declare, so 29 is the highest. The %INDEX form does not go
// through this limit.
constexpr int kVariableCount = 30;

// A use of a label, to be filled in after the last line. Line and column are stored because line_
// and lineNumber_ have moved on by the time an undefined label is reported.
struct Fixup {
    std::size_t at; // of the four target bytes
    std::string label;
    int line;
    int column;
};

struct Label {
    // File offset, signature included, that jumps to this label receive.
    std::uint32_t address;
    int line;
};

// A digit is refused only in first place, so L10 is a name while 10 and 0x10 are not. Target
// relies on this to tell a label from a file offset.
bool IsIdentifier(std::string_view word)
{
    if (word.empty())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// A whole decimal or 0x-hexadecimal integer with an optional sign.
std::optional<std::int64_t> ParseInteger(std::string_view word)
{
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        negative = word[0] == '-';
        word.remove_prefix(1);
    }
    int base = 10;
    // The size test leaves a bare 0x to the decimal parse, which stops at the x and fails the
    // whole-word check. For -0x10 the sign is already gone here: 10 is read in base 16 as 16 and
    // negated at the end, giving -16.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [last, ec] = std::from_chars(word.data(), end, value, base);
    // The bound admits the full unsigned 32-bit range that a file offset can need; callers that
    // want less check their own range.
    if (word.empty() || ec != std::errc() || last != end || value > 0xFFFFFFFFll)
        return std::nullopt;
    return negative ? -value : value;
}

// A decimal number with an optional fraction, exponent and 'f' suffix, as a finite float.
std::optional<float> ParseReal(std::string_view word)
{
    // 1.5f is read as 1.5, while a lone f becomes empty and is refused below.
    if (!word.empty() && (word.back() == 'f' || word.back() == 'F'))
        word.remove_suffix(1);
    // strtof would also take inf, nan, hexadecimal floats and leading blanks; this character set
    // shuts them out first.
    if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string_view::npos)
        return std::nullopt;
    // strtof needs a terminating zero, which the view does not promise.
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(text.c_str(), &end);
    // 1-2 passes the character test, but strtof stops after the 1 and the end check refuses it;
    // 1e99 becomes infinity and fails isfinite.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tries the symbols first and then accepts #N as the code itself, so #0x1F gives 31. The
// disassembler writes this form for codes that have no symbol.
std::optional<std::uint16_t> OperatorCode(
    std::string_view word, std::span<const script::OperatorSymbol> symbols)
{
    for (const script::OperatorSymbol& s : symbols)
        if (s.symbol == word)
            return s.code;
    if (word.size() > 1 && word[0] == '#') {
        const auto code = ParseInteger(word.substr(1));
        if (code && *code >= 0 && *code <= 0xFFFF)
            return static_cast<std::uint16_t>(*code);
    }
    return std::nullopt;
}

// Names the first character of the text for an error message, padded to at least four digits: é
// gives U+00E9.
std::string CodePoint(std::string_view utf8)
{
    std::size_t pos = 0;
    char32_t c = 0;
    plat::NextUtf8Char(utf8, &pos, &c);
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The names stand in one string, separated by blanks, and each round drops the leading one. For "A
// B C" and index 1 the rest is "B C" and the result "B". An index past the last name gives an
// empty string.
std::string OperandName(const OpcodeInfo& info, std::size_t index)
{
    std::string_view names = info.operandNames;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t blank = names.find(' ');
        names = blank == std::string_view::npos ? std::string_view() : names.substr(blank + 1);
    }
    return std::string(names.substr(0, names.find(' ')));
}

// Holds the state of one source text. Labels, variables, errors and the line counter are not
// reset, so an object serves a single Run.
class Assembler {
public:
    explicit Assembler(const AssembleOptions& options)
        : options_(options)
    {
    }

    Assembly Run(std::string_view source)
    {
        out_.assign(script::kSignature.begin(), script::kSignature.end());
        std::size_t start = 0;
        // With <= the text after the last newline counts as a line even when it is empty, so an
        // empty source is one blank line and yields the signature alone. On the last line end
        // equals the size, start becomes size + 1 and the loop stops.
        while (start <= source.size()) {
            const std::size_t end = std::min(source.find('\n', start), source.size());
            ++lineNumber_;
            Line(source.substr(start, end - start));
            start = end + 1;
        }
        // Has to wait for the last line, since a jump may name a label defined further down.
        ResolveFixups();
        Assembly result;
        result.errors = std::move(errors_);
        // With errors the bytes are held back: out_ may then lack statements or have targets that
        // were not filled in.
        if (result.errors.empty())
            result.bytes = std::move(out_);
        return result;
    }

private:
    // The offset counts bytes in line_, so this suits only faults of the line being processed;
    // ResolveFixups has to bring its own positions.
    void Error(std::size_t offset, std::string message)
    {
        errors_.push_back({ lineNumber_, ColumnOf(line_, offset), std::move(message) });
    }

    void Line(std::string_view text)
    {
        // Error and Target compute columns from this, so it must be set before anything can fail.
        line_ = text;
        std::vector<Token> tokens;
        std::size_t bad = 0;
        if (!SplitLine(text, &tokens, &bad)) {
            Error(bad, "the string is not closed on its line");
            return;
        }
        std::span<const Token> rest(tokens);
        // A label may share its line with a statement, so the tokens after it are still handled,
        // even when its name was refused. A lone colon is too short to be a label and goes on to
        // Command.
        if (!rest.empty() && rest[0].kind == Token::kWord && rest[0].text.size() > 1
            && rest[0].text.back() == ':') {
            DefineLabel(rest[0]);
            rest = rest.subspan(1);
        }
        if (rest.empty())
            return;
        if (rest[0].kind != Token::kWord) {
            Error(rest[0].offset, "a command or a directive is expected");
            return;
        }
        if (rest[0].text[0] == '.')
            Directive(rest[0], rest.subspan(1));
        else
            Command(rest[0], rest.subspan(1));
    }

    // The label takes the present size of out_ and so marks the next byte to be written: after 40
    // bytes it means file offset 40, and after the last statement the end of the file.
    void DefineLabel(const Token& token)
    {
        const std::string_view name = token.text.substr(0, token.text.size() - 1);
        if (!IsIdentifier(name)) {
            Error(token.offset, "\"" + std::string(name) + "\" is not a label name");
            return;
        }
        // try_emplace keeps the first definition, which is how the message can name its line.
        const auto [it, added] = labels_.try_emplace(
            std::string(name), Label { static_cast<std::uint32_t>(out_.size()), lineNumber_ });
        if (!added)
            Error(token.offset,
                "label " + std::string(name) + " is defined twice (first on line "
                    + std::to_string(it->second.line) + ")");
    }

    // Directives.

    void Directive(const Token& name, std::span<const Token> args)
    {
        if (name.text == ".var")
            DeclareVariable(name, args);
        else if (name.text == ".op")
            BareStatement(name, args);
        else if (name.text == ".raw")
            RawBytes(args);
        else if (name.text == ".signature")
            Signature(name, args);
        else
            Error(name.offset, "unknown directive \"" + std::string(name.text) + "\"");
    }

    // Records the name and writes no bytes. Commands look a name up at once, so unlike a label it
    // must be declared above its first use. Two names may share an index.
    void DeclareVariable(const Token& name, std::span<const Token> args)
    {
        if (args.size() != 2 || args[0].kind != Token::kWord || args[1].kind != Token::kWord) {
            Error(name.offset, ".var takes a name and an index: .var NAME INDEX");
            return;
        }
        if (!IsIdentifier(args[0].text)) {
            Error(args[0].offset, "\"" + std::string(args[0].text) + "\" is not a variable name");
            return;
        }
        const auto index = ParseInteger(args[1].text);
        if (!index || *index < 0 || *index >= kVariableCount) {
            Error(args[1].offset, "a variable index runs from 0 to 29");
            return;
        }
        if (!variables_.try_emplace(std::string(args[0].text), static_cast<int>(*index)).second)
            Error(args[0].offset, "variable $" + std::string(args[0].text) + " is declared twice");
    }

    // Writes a statement header without operands and does not consult the opcode table, so an
    // opcode that has no command name can still be expressed.
    void BareStatement(const Token& name, std::span<const Token> args)
    {
        const auto code
            = args.size() == 1 && args[0].kind == Token::kWord ? ParseInteger(args[0].text) : std::nullopt;
        if (!code || *code < 0 || *code > 0xFFFF) {
            Error(name.offset, ".op takes one opcode from 0 to 65535");
            return;
        }
        script::PutHeader(out_, static_cast<std::uint16_t>(*code));
    }

    // Appends bytes with neither header nor length. A bad token is reported and skipped, so one
    // line can give several errors.
    void RawBytes(std::span<const Token> args)
    {
        for (const Token& token : args) {
            if (token.kind == Token::kString) {
                std::string bytes;
                if (StringBytes(token, false, &bytes))
                    out_.insert(out_.end(), bytes.begin(), bytes.end());
                continue;
            }
            std::uint8_t byte = 0;
            const char* end = token.text.data() + token.text.size();
            const auto [last, ec] = std::from_chars(token.text.data(), end, byte, 16);
            // Exactly two digits: 41 and FF pass, A and 0x41 do not. In 4G only the first digit is
            // read, which the test of last catches.
            if (token.kind != Token::kWord || token.text.size() != 2 || ec != std::errc() || last != end)
                Error(token.offset, ".raw takes bytes as two hexadecimal digits, and strings");
            else
                out_.push_back(byte);
        }
    }

    // Replaces the default signature that Run put into out_. The length may change, so this has to
    // precede labels and statements, whose addresses count from the start of the file.
    void Signature(const Token& name, std::span<const Token> args)
    {
        if (args.size() != 1 || args[0].kind != Token::kString) {
            Error(name.offset, ".signature takes one string");
            return;
        }
        // A label writes no bytes and a replacement can have the default length, so the size alone
        // would miss both.
        if (out_.size() != script::kSignature.size() || !labels_.empty() || signatureSet_) {
            Error(name.offset, ".signature must come before everything else");
            return;
        }
        std::string bytes;
        if (!StringBytes(args[0], false, &bytes))
            return;
        out_.assign(bytes.begin(), bytes.end());
        signatureSet_ = true;
    }

    // Commands.

    void Command(const Token& name, std::span<const Token> args)
    {
        const int opcode = script::FindOpcode(name.text);
        if (opcode < 0) {
            Error(name.offset, "unknown command \"" + std::string(name.text) + "\"");
            return;
        }
        const OpcodeInfo& info = script::kOpcodeTable[opcode];
        opcode_ = static_cast<std::uint16_t>(opcode);
        const std::size_t statement = out_.size();
        script::PutHeader(out_, static_cast<std::uint16_t>(opcode));
        const std::size_t errorsBefore = errors_.size();
        if (opcode == script::kOpIf)
            IfOperands(name, info, args);
        else if (opcode == script::kOpAssign)
            AssignOperands(name, info, args);
        else
            PlainOperands(name, info, args);
        // Operand faults show in the number of errors. The statement is then removed whole, header
        // included, but fixups it queued stay in the list, which is why ResolveFixups checks the
        // size.
        if (errors_.size() != errorsBefore)
            out_.resize(statement);
    }

    // If and Assign have a syntax of their own that the list of operand names does not show.
    std::string Usage(const OpcodeInfo& info) const
    {
        if (info.name == "If")
            return "If A OPERATOR B else TARGET";
        if (info.name == "Assign")
            return "Assign VARIABLE OPERATOR VALUE";
        return std::string(info.name)
            + (info.operandNames.empty() ? "" : " " + std::string(info.operandNames));
    }

    void CountError(const Token& name, const OpcodeInfo& info, std::size_t given)
    {
        const std::size_t wanted = info.operands.size();
        Error(name.offset,
            std::string(info.name) + " takes " + std::to_string(wanted)
                + (wanted == 1 ? " operand" : " operands") + ", " + std::to_string(given) + " given ("
                + Usage(info) + ")");
    }

    // Each letter of info.operands stands for one operand, in file order. The loop goes on after a
    // bad operand, so faults further along the line are reported too.
    void PlainOperands(const Token& name, const OpcodeInfo& info, std::span<const Token> args)
    {
        if (args.size() != info.operands.size()) {
            CountError(name, info, args.size());
            return;
        }
        for (std::size_t i = 0; i < args.size(); ++i)
            Operand(info, i, args[i]);
    }

    // The word else takes up a token but is no operand: tokens 0, 1, 2 and 4 supply operands 0 to
    // 3.
    void IfOperands(const Token& name, const OpcodeInfo& info, std::span<const Token> args)
    {
        if (args.size() != 5 || args[3].kind != Token::kWord || args[3].text != "else") {
            Error(name.offset, "If takes its condition and a target: " + Usage(info));
            return;
        }
        Operand(info, 0, args[0]);
        Operator(args[1], script::kIfOperators, "If");
        Operand(info, 2, args[2]);
        Operand(info, 3, args[4]);
    }

    void AssignOperands(const Token& name, const OpcodeInfo& info, std::span<const Token> args)
    {
        // The destination may be "[VARIABLE]": the variable whose index another one holds.
        if (args.size() == 5 && args[0].kind == Token::kOpen && args[2].kind == Token::kClose) {
            // Written as a variable reference; an operand of kind 'I' would turn %5 into the plain
            // number 5 instead.
            if (auto index = Variable(args[1]))
                script::PutVariable(out_, static_cast<std::int16_t>(*index));
            // Drops two tokens, so that the operator is at 1 and the value at 2 as in the short
            // form.
            args = args.subspan(2);
        } else if (args.size() == 3) {
            Operand(info, 0, args[0]);
        } else {
            Error(name.offset, "Assign takes a variable, an operator and a value: " + Usage(info));
            return;
        }
        Operator(args[1], script::kAssignOperators, "Assign");
        Operand(info, 2, args[2]);
    }

    void Operator(const Token& token, std::span<const script::OperatorSymbol> symbols, const char* command)
    {
        const auto code = token.kind == Token::kWord ? OperatorCode(token.text, symbols) : std::nullopt;
        if (!code) {
            Error(token.offset, "\"" + std::string(token.text) + "\" is no operator of " + command);
            return;
        }
        script::PutBig16(out_, *code);
    }

    void KindError(const OpcodeInfo& info, std::size_t index, const Token& token, const char* expected)
    {
        Error(token.offset,
            "operand " + std::to_string(index + 1) + " (" + OperandName(info, index) + ") of "
                + std::string(info.name) + ": " + expected + " is expected");
    }

    // Appends one operand in the form its kind letter asks for, or reports why it cannot. With
    // $NAME declared as 7, 'V' writes a reference to variable 7 and 'I' the immediate 7, while 'X'
    // takes variables only. A word token must have at least one character.
    void Operand(const OpcodeInfo& info, std::size_t index, const Token& token)
    {
        const char kind = info.operands[index];
        const bool word = token.kind == Token::kWord;
        switch (kind) {
        case 'V':
            if (!word)
                return KindError(info, index, token, "a number or a variable");
            if (token.text[0] == '$' || token.text[0] == '%') {
                if (auto index16 = Variable(token))
                    script::PutVariable(out_, static_cast<std::int16_t>(*index16));
                return;
            }
            return Immediate(token, token.text, "a value");
        case 'I':
            if (!word)
                return KindError(info, index, token, "a variable");
            // The index goes on as text, so that it meets the same range and marker checks as a
            // typed number.
            if (token.text[0] == '$' || token.text[0] == '%') {
                if (auto index16 = Variable(token))
                    Immediate(token, std::to_string(*index16), "a variable index");
                return;
            }
            return Immediate(token, token.text, "a variable index");
        case 'X':
            if (!word || (token.text[0] != '$' && token.text[0] != '%'))
                return KindError(info, index, token, "a variable");
            if (auto index16 = Variable(token))
                script::PutVariable(out_, static_cast<std::int16_t>(*index16));
            return;
        case 'F': {
            const auto real = word ? ParseReal(token.text) : std::nullopt;
            if (!real)
                return KindError(info, index, token, "a finite number");
            script::PutFloat(out_, *real);
            return;
        }
        case 'S':
        case 'T': {
            if (token.kind != Token::kString)
                return KindError(info, index, token, "a string");
            std::string bytes;
            if (!StringBytes(token, kind == 'T', &bytes))
                return;
            // Measured after the conversion, so a double-byte character counts as two.
            if (bytes.size() > static_cast<std::size_t>(script::kMaxStringBytes)) {
                Error(token.offset,
                    "the string has " + std::to_string(bytes.size()) + " bytes; at most "
                        + std::to_string(script::kMaxStringBytes) + " are kept");
                return;
            }
            if (kind == 'T' && options_.fitWindows && !FitsWindow(token, bytes))
                return;
            script::PutString(out_, bytes);
            return;
        }
        default: // J, G
            if (!word)
                return KindError(info, index, token, "a label or a file offset");
            // This header precedes the target bytes, so it must be out before Target notes their
            // position.
            if (kind == 'G')
                script::PutHeader(out_, script::kOpGoto);
            Target(token);
            return;
        }
    }

    // Finds the window by opcode_, which Command sets before the operands. A command without a
    // window leaves the problem empty, and the text passes.
    bool FitsWindow(const Token& token, const std::string& cp932)
    {
        const TextWindow* window = ShownTextWindow(opcode_);
        const std::string problem = window ? TextFitProblem(*window, cp932) : "";
        if (!problem.empty())
            Error(token.offset, "the text does not fit its window: " + problem);
        return problem.empty();
    }

    // The text is separate from the token because 'I' passes a resolved index, while an error
    // still has to point at the word in the source.
    void Immediate(const Token& token, std::string_view text, const char* what)
    {
        const auto value = ParseInteger(text);
        if (!value) {
            Error(token.offset, "\"" + std::string(token.text) + "\" is not " + what);
            return;
        }
        // The range is signed, so 40000 and 0xFFFF are refused although they would fit in 16
        // unsigned bits.
        if (*value < -32768 || *value > 32767) {
            Error(token.offset,
                "immediate " + std::to_string(*value)
                    + " does not fit in 16 bits (-32768 to 32767); use a variable");
            return;
        }
        if (*value == script::kUnwritableImmediate) {
            Error(token.offset,
                "immediate " + std::to_string(*value)
                    + " cannot be written: its bytes read as the variable marker; use a variable");
            return;
        }
        script::PutImmediate(out_, static_cast<std::int16_t>(*value));
    }

    // $NAME of a declared variable, or %N with any 16-bit index.
    std::optional<int> Variable(const Token& token)
    {
        // Only resolves the index, since the callers differ in how they write it. An empty result
        // means that the error is already reported.
        const std::string_view text = token.text;
        if (token.kind != Token::kWord || text.size() < 2 || (text[0] != '$' && text[0] != '%')) {
            Error(token.offset, "a variable ($NAME or %INDEX) is expected");
            return std::nullopt;
        }
        if (text[0] == '$') {
            const auto it = variables_.find(std::string(text.substr(1)));
            if (it == variables_.end()) {
                Error(token.offset, "unknown variable " + std::string(text) + " (declare it with .var)");
                return std::nullopt;
            }
            return it->second;
        }
        // The prefix is dropped before parsing, so %0x1F is 31; a negative index passes too.
        const auto index = ParseInteger(text.substr(1));
        if (!index || *index < -32768 || *index > 32767) {
            Error(token.offset, "\"" + std::string(text) + "\": a variable index is a 16-bit number");
            return std::nullopt;
        }
        return static_cast<int>(*index);
    }

    void Target(const Token& token)
    {
        // Taken before the placeholder goes out, so that it points at the first of its bytes.
        const std::size_t at = out_.size();
        script::PutBig32(out_, 0);
        // A label waits even when it is already defined, so forward and backward jumps take the
        // same path.
        if (IsIdentifier(token.text)) {
            fixups_.push_back({ at, std::string(token.text), lineNumber_, ColumnOf(line_, token.offset) });
            return;
        }
        const auto offset = ParseInteger(token.text);
        if (!offset || *offset < 0) {
            Error(token.offset, "\"" + std::string(token.text) + "\" is neither a label nor a file offset");
            return;
        }
        // A number is written as it stands, so it can also point where no label could, such as
        // into the middle of a statement.
        SetTarget(at, static_cast<std::uint32_t>(*offset));
    }

    void SetTarget(std::size_t at, std::uint32_t address)
    {
        // Big-endian: shifts of 24, 16, 8 and 0 store 0x0001A2B4 as 00 01 A2 B4.
        for (int i = 0; i < 4; ++i)
            out_[at + i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
    }

    void ResolveFixups()
    {
        // A removed statement can leave a fixup beyond the end of out_, which the size test skips.
        // One that now falls into a later statement is patched there, but the error that removed
        // its statement already holds the bytes back.
        for (const Fixup& fixup : fixups_) {
            const auto it = labels_.find(fixup.label);
            if (it == labels_.end())
                errors_.push_back({ fixup.line, fixup.column, "undefined label " + fixup.label });
            else if (fixup.at + 4 <= out_.size())
                SetTarget(fixup.at, it->second.address);
        }
    }

    // The CP932 bytes of a string token; shown text must have every double-byte character in
    // the glyph table. Escapes give bytes as they are.
    bool StringBytes(const Token& token, bool shown, std::string* out)
    {
        const std::string_view text = token.text;
        // Skips the opening quote, so that positions in the text become offsets in the line.
        const std::size_t base = token.offset + 1;
        bool ok = true;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t at = i;
            if (text[i] == '\\') {
                // With && in place of &= an earlier fault would skip the call and with it the
                // advance of i, and the loop would not end.
                ok &= Escape(text, base, &i, out);
                continue;
            }
            char32_t c = 0;
            plat::NextUtf8Char(text, &i, &c);
            const std::string_view utf8 = text.substr(at, i - at);
            const auto cp932 = CharacterToCp932(utf8);
            if (!cp932) {
                Error(base + at,
                    "\"" + std::string(utf8) + "\" (" + CodePoint(utf8) + ") is not a CP932 character");
                // The loop goes on to find further bad characters. The output then lacks this one,
                // so callers drop it when the result is false.
                ok = false;
            } else if (shown && cp932->size() == 2 && !HasGlyph(*cp932)) {
                Error(base + at,
                    "\"" + std::string(utf8) + "\" (" + CodePoint(utf8)
                        + ") has no glyph in the glyph table (add it to assets/font/charlist.txt)");
                ok = false;
            } else {
                out->append(*cp932);
            }
        }
        return ok;
    }

    bool Escape(std::string_view text, std::size_t base, std::size_t* i, std::string* out)
    {
        const std::size_t at = *i;
        // A backslash at the very end gives a zero here, which matches no case and is reported as
        // unknown.
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        *i = at + 2;
        switch (next) {
        case '\\':
        case '"':
            out->push_back(next);
            return true;
        case 'n':
            out->push_back('\n');
            return true;
        case 'x': {
            std::uint8_t byte = 0;
            const char* first = text.data() + at + 2;
            // The length test keeps from_chars inside the text: \x41 needs four characters,
            // counted from the backslash. \x4G is refused because only one digit is read.
            const auto [last, ec] = at + 4 <= text.size()
                ? std::from_chars(first, first + 2, byte, 16)
                : std::from_chars_result { first, std::errc::invalid_argument };
            if (ec == std::errc() && last == first + 2) {
                out->push_back(static_cast<char>(byte));
                *i = at + 4;
                return true;
            }
            break;
        }
        default:
            break;
        }
        Error(base + at, "unknown escape; strings know \\\\, \\\", \\n and \\xNN");
        return false;
    }

    const AssembleOptions options_;
    std::vector<std::uint8_t> out_;
    std::vector<Diagnostic> errors_;
    // Kept apart from the variables, so one name can serve as both.
    std::map<std::string, Label> labels_;
    std::map<std::string, int> variables_;
    std::vector<Fixup> fixups_;
    // A view into the source given to Run, which must stay alive during the call.
    std::string_view line_;
    int lineNumber_ = 0;
    std::uint16_t opcode_ = 0; // of the command being assembled
    bool signatureSet_ = false;
};

} // namespace

// Each call gets a new Assembler, so no labels or variables carry over from one source to another.
Assembly Assemble(std::string_view source, const AssembleOptions& options)
{
    return Assembler(options).Run(source);
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic)
{
    return std::string(file) + ":" + std::to_string(diagnostic.line) + ":" + std::to_string(diagnostic.column)
        + ": error: " + diagnostic.message;
}

} // namespace scriptc
