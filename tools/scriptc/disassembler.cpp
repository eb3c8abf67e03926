/*
 * Turns a script file into text in the assembler's syntax, or into a plain list of its statements.
 * Walk decodes the code after the signature into items and leaves as raw bytes what it cannot
 * express otherwise. Run then cuts raw stretches at jump targets, drops the targets that cannot
 * carry a label and prints the items in order. Positions are offsets from the start of the code,
 * while jump targets and label names count from the start of the file; codeStart_ is the
 * difference.
 */
#include "disassembler.h"

#include "platform/text/lead_byte.h"
#include "scripting/script_format.h"
#include "text_encoding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace scriptc {

namespace {

using script::RawOperand;

constexpr std::size_t kRawBytesPerLine = 16;
// Marker, opcode with the high byte first, four zero bytes: the one header that a 'G' operand may
// carry and still be written as part of a command.
constexpr std::uint8_t kCanonicalGotoHeader[script::kHeaderSize]
    = { 0x26, 0x26, 0x00, script::kOpGoto, 0, 0, 0, 0 };

// A stretch of the code from start up to, but not including, end. The items follow one another
// without gaps, so printing them in order covers the whole code.
struct Item {
    enum Kind { kStatement, kBareOpcode, kRaw };
    Kind kind = kRaw;
    std::int32_t start = 0; // code offsets
    std::int32_t end = 0;
    std::uint16_t opcode = 0;
    std::vector<RawOperand> operands;
};

bool IsHalfWidthKana(std::uint8_t b)
{
    return b >= 0xA1 && b <= 0xDF;
}

// A string literal that assembles to exactly these bytes. Shown text keeps a double-byte
// character only when the glyph table has it, as the assembler demands.
std::string Quoted(const std::uint8_t* bytes, std::int32_t length, bool shown)
{
    std::string out = "\"";
    char escape[8];
    for (std::int32_t i = 0; i < length;) {
        const std::uint8_t b = bytes[i];
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (b == '\n') {
            out += "\\n";
            ++i;
            continue;
        }
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A lead byte in last place has no partner; it gets size 1 and ends up as an escape.
        const std::int32_t size = plat::IsCp932LeadByte(b) && i + 1 < length ? 2 : 1;
        if (size == 2 || IsHalfWidthKana(b)) {
            const std::string_view character(
                reinterpret_cast<const char*>(bytes + i), static_cast<std::size_t>(size));
            const auto utf8 = CharacterToUtf8(character);
            if (utf8 && (!shown || size == 1 || HasGlyph(character))) {
                out += *utf8;
                i += size;
                continue;
            }
        }
        // Only the first byte of a refused pair is escaped, and the second is looked at afresh: a
        // shown 81 5C without a glyph becomes \x81\\. A digit after the escape causes no doubt,
        // since the assembler reads exactly two.
        std::snprintf(escape, sizeof escape, "\\x%02X", b);
        out += escape;
        ++i;
    }
    return out + "\"";
}

// Nine significant digits are enough to read the same float back: 0.1f prints as 0.100000001.
std::string Float(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string OperatorText(std::uint16_t opcode, std::int32_t code)
{
    const std::span<const script::OperatorSymbol> symbols = opcode == script::kOpIf
        ? std::span<const script::OperatorSymbol>(script::kIfOperators)
        : std::span<const script::OperatorSymbol>(script::kAssignOperators);
    for (const script::OperatorSymbol& s : symbols)
        if (s.code == code)
            return std::string(s.symbol);
    return "#" + std::to_string(code);
}

class Disassembler {
public:
    // A file shorter than the signature counts wholly as signature and leaves no code. code_ is
    // built from codeStart_, so the members must stay declared in this order.
    explicit Disassembler(std::span<const std::uint8_t> file)
        : file_(file)
        , codeStart_(static_cast<std::int32_t>(std::min<std::size_t>(file.size(), script::kSignatureSize)))
        , code_(file.data() + codeStart_, static_cast<std::int32_t>(file.size()) - codeStart_)
    {
    }

    // Walk appends to items_ and the operands are moved out of it, so an object serves one call of
    // this or of Run. The start given out is a code offset, not a file offset.
    std::vector<Statement> Statements()
    {
        Walk();
        std::vector<Statement> statements;
        for (Item& item : items_)
            if (item.kind == Item::kStatement)
                statements.push_back({ item.start, item.opcode, std::move(item.operands) });
        return statements;
    }

    std::string Run()
    {
        Walk();
        // Settles which targets carry a label, so it must come before any line is printed.
        SplitRawAtTargets();
        std::string out;
        const std::span<const std::uint8_t> signature = file_.first(static_cast<std::size_t>(codeStart_));
        // Lengths are compared too, so a signature cut short is written out as well. The line goes
        // first because the assembler refuses .signature after a label or a statement.
        if (!std::equal(
                signature.begin(), signature.end(), script::kSignature.begin(), script::kSignature.end()))
            out += ".signature "
                + Quoted(signature.data(), static_cast<std::int32_t>(signature.size()), false) + "\n";
        for (const Item& item : items_) {
            if (targets_.count(item.start))
                out += LabelName(item.start) + ":\n";
            out += ItemText(item);
        }
        // A jump to the very end has no item to stand in front of, so its label follows the last
        // one.
        if (targets_.count(code_.Size()))
            out += LabelName(code_.Size()) + ":\n";
        return out;
    }

private:
    // The statements as the interpreter meets them from position 0.
    void Walk()
    {
        std::int32_t p = 0;
        while (p < code_.Size()) {
            // Without a marker two bytes become raw and the walk tries again behind them; min
            // covers a single last byte.
            if (!code_.Holds(p, 2) || !code_.HasMarker(p)) {
                AddRaw(p, std::min(p + 2, code_.Size()));
                p += 2;
                continue;
            }
            if (!code_.Holds(p, 4)) {
                AddRaw(p, code_.Size());
                return;
            }
            const std::uint16_t opcode = code_.Big16(p + 2);
            // The text form has no place for the last four header bytes, so only a header with
            // zeros there can become a command or .op.
            const bool plainHeader = code_.Holds(p, script::kHeaderSize)
                && std::all_of(code_.At(p + 4), code_.At(p + 4) + 4, [](std::uint8_t b) { return b == 0; });
            // Such an opcode has no operand list, so just the header is stepped over. That may
            // pass the end of the code, which stops the loop.
            if (opcode >= script::kOpcodeCount || script::kOpcodeTable[opcode].name.empty()) {
                if (plainHeader)
                    items_.push_back({ Item::kBareOpcode, p, p + script::kHeaderSize, opcode, {} });
                else
                    AddRaw(p, std::min(p + script::kHeaderSize, code_.Size()));
                p += script::kHeaderSize;
                continue;
            }
            Item item { Item::kStatement, p, 0, opcode, {} };
            std::int32_t q = p + script::kHeaderSize;
            for (const char kind : script::kOpcodeTable[opcode].operands) {
                RawOperand operand;
                // With an unreadable operand the end of the statement is unknown, so everything
                // from its header onward stays raw.
                if (!code_.ReadOperand(q, kind, operand)) {
                    AddRaw(p, code_.Size());
                    return;
                }
                item.operands.push_back(operand);
            }
            item.end = q;
            // A statement that cannot be expressed becomes raw and its targets are not collected,
            // but the walk still resumes behind its operands.
            if (plainHeader && Sayable(item)) {
                CollectTargets(item);
                items_.push_back(std::move(item));
            } else {
                AddRaw(p, q);
            }
            p = q;
        }
    }

    // Whether the command line writes exactly these bytes.
    static bool Sayable(const Item& item)
    {
        // The cases follow the assembler, which takes only variables for 'X', only finite reals,
        // strings up to the limit, and writes the 'G' header itself.
        for (const RawOperand& operand : item.operands) {
            switch (operand.kind) {
            case 'X':
                if (!operand.isVariable)
                    return false;
                break;
            case 'F':
                if (!std::isfinite(operand.real))
                    return false;
                break;
            case 'S':
            case 'T':
                if (operand.length > script::kMaxStringBytes)
                    return false;
                break;
            case 'G':
                if (!operand.header
                    || !std::equal(
                        operand.header, operand.header + script::kHeaderSize, kCanonicalGotoHeader))
                    return false;
                break;
            default:
                break;
            }
        }
        return true;
    }

    void CollectTargets(const Item& item)
    {
        for (const RawOperand& operand : item.operands) {
            if (operand.kind != 'J' && operand.kind != 'G')
                continue;
            // In 64 bits a target inside the signature comes out negative and a huge one stays
            // large, so both fail the range test. The end of the code is allowed.
            const std::int64_t offset = static_cast<std::int64_t>(operand.target) - codeStart_;
            if (offset >= 0 && offset <= code_.Size())
                targets_.insert(static_cast<std::int32_t>(offset));
        }
    }

    void AddRaw(std::int32_t start, std::int32_t end)
    {
        // Adjoining raw stretches merge; otherwise the steps of two bytes would each give a line.
        if (!items_.empty() && items_.back().kind == Item::kRaw && items_.back().end == start) {
            items_.back().end = end;
            return;
        }
        items_.push_back({ Item::kRaw, start, end, 0, {} });
    }

    // A target inside bytes written raw starts a line of its own, so that it gets a label.
    void SplitRawAtTargets()
    {
        std::vector<Item> split;
        for (Item& item : items_) {
            if (item.kind != Item::kRaw) {
                split.push_back(std::move(item));
                continue;
            }
            std::int32_t start = item.start;
            // upper_bound passes over a target at the item's own start, which needs no cut. Raw 10
            // to 30 with targets 10, 14 and 30 becomes 10 to 14 and 14 to 30.
            for (auto it = targets_.upper_bound(item.start); it != targets_.end() && *it < item.end; ++it) {
                split.push_back({ Item::kRaw, start, *it, 0, {} });
                start = *it;
            }
            split.push_back({ Item::kRaw, start, item.end, 0, {} });
        }
        items_ = std::move(split);
        // Targets inside a statement cannot be labelled: they stay numbers.
        std::set<std::int32_t> starts;
        for (const Item& item : items_)
            starts.insert(item.start);
        // Keeps the target at the end of the code, whose label Run prints last.
        starts.insert(code_.Size());
        std::erase_if(targets_, [&starts](std::int32_t t) { return !starts.count(t); });
    }

    std::string LabelName(std::int32_t offset) const
    {
        char text[16];
        // The file offset in hexadecimal: 0x1A4 gives L1A4. The leading letter makes it a valid
        // label name.
        std::snprintf(text, sizeof text, "L%X", static_cast<unsigned>(offset + codeStart_));
        return text;
    }

    std::string TargetText(std::uint32_t target) const
    {
        const std::int64_t offset = static_cast<std::int64_t>(target) - codeStart_;
        // By now targets_ holds only labels that get printed, so other jumps keep their decimal
        // file offset, which the assembler accepts as well.
        if (offset >= 0 && targets_.count(static_cast<std::int32_t>(offset)))
            return LabelName(static_cast<std::int32_t>(offset));
        return std::to_string(target);
    }

    std::string OperandText(const Item& item, const RawOperand& operand) const
    {
        switch (operand.kind) {
        case 'V':
            return operand.isVariable ? "%" + std::to_string(operand.number) : std::to_string(operand.number);
        case 'I':
            // A plain number is itself a variable index here, so a stored 5 prints as %5; brackets
            // mark an index held by another variable.
            return operand.isVariable ? "[%" + std::to_string(operand.number) + "]"
                                      : "%" + std::to_string(operand.number);
        case 'X':
            return "%" + std::to_string(operand.number);
        case 'F':
            return Float(operand.real);
        case 'S':
        case 'T':
            return Quoted(operand.text, operand.length, operand.kind == 'T');
        case 'W':
            return OperatorText(item.opcode, operand.number);
        case 'G':
            return "else " + TargetText(operand.target);
        default:
            return TargetText(operand.target);
        }
    }

    std::string ItemText(const Item& item) const
    {
        if (item.kind == Item::kBareOpcode)
            return "    .op " + std::to_string(item.opcode) + "\n";
        if (item.kind == Item::kRaw)
            return RawText(item.start, item.end);
        std::string line = "    " + std::string(script::kOpcodeTable[item.opcode].name);
        for (const RawOperand& operand : item.operands)
            line += " " + OperandText(item, operand);
        return line + "\n";
    }

    std::string RawText(std::int32_t start, std::int32_t end) const
    {
        std::string out;
        char byte[4];
        // 20 bytes give a line of 16 and a line of four.
        for (std::int32_t line = start; line < end; line += kRawBytesPerLine) {
            out += "    .raw";
            for (std::int32_t i = line; i < std::min<std::int32_t>(end, line + kRawBytesPerLine); ++i) {
                std::snprintf(byte, sizeof byte, " %02X", *code_.At(i));
                out += byte;
            }
            out += "\n";
        }
        return out;
    }

    // A view of the caller's bytes, which must outlive the object.
    std::span<const std::uint8_t> file_;
    std::int32_t codeStart_;
    script::CodeReader code_;
    std::vector<Item> items_;
    std::set<std::int32_t> targets_;
};

} // namespace

std::string Disassemble(std::span<const std::uint8_t> file)
{
    return Disassembler(file).Run();
}

std::vector<Statement> ReadStatements(std::span<const std::uint8_t> file)
{
    return Disassembler(file).Statements();
}

} // namespace scriptc
