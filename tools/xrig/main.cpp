// xrig: writes text X files of jointed figures and stages from their descriptions.
//   xrig --output OUT.x DESCRIPTION.rig
//   xrig --table TABLE --out DIR --manifest OUT.manifest
// The second form makes every model and stage of a content table (docs/xrig.md) under DIR,
// each at its member's path, with the floor samples of each stage under DIR/walk/, and
// writes the manifest lines that pack them and their textures.
#include "content_table.h"
#include "platform/d3dx/mesh_builder.h"
#include "platform/d3dx/xfile_document.h"
#include "rig_description.h"
#include "rig_geometry.h"
#include "stage_generator.h"
#include "stage_shading.h"
#include "walk_file.h"
#include "x_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "usage: xrig --output OUT.x DESCRIPTION.rig\n"
                      "       xrig --table TABLE --out DIR --manifest OUT.manifest";

// Returns the exit status of a failed run, so callers can print and return in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "xrig: %s\n", message.c_str());
    return 1;
}

// Binary mode matters to WriteIfChanged, which compares these bytes with text that it writes in
// binary too. An empty file succeeds with empty text.
bool ReadText(const fs::path& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// Writes the file unless it already holds exactly these bytes, so that what did not change
// keeps its time.
bool WriteIfChanged(const fs::path& path, const std::string& text)
{
    std::string old;
    // A file that cannot be read, such as one not made yet, counts as changed.
    if (ReadText(path, &old) && old == text)
        return true;
    // A bare name such as "out.x" has no parent path, and there is no folder to create for it.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << text;
    // The flush makes a failed write show in the stream's state, which also covers a file that did
    // not open.
    return static_cast<bool>(file.flush());
}

// The written file must read back through the game's own loader.
bool CheckReadsBack(const std::string& text, std::string* error)
{
    dx::xfile::Document doc;
    if (!dx::xfile::ParseDocument(text.data(), text.size(), &doc, error))
        return false;
    for (const dx::xfile::FrameData& f : doc.frames)
        for (const dx::xfile::MeshData& m : f.meshes) {
            // Parsing alone does not prove that a mesh can be built, so each one is built as well;
            // the result is dropped and only success counts.
            dx::BuiltMesh built;
            if (!dx::BuildMesh(m, dx::kMeshManaged, &built, error))
                return false;
        }
    return true;
}

// The X file of a rig, with only the materials its faces use: stages are shaded into their
// textures and stored with shared vertices. The materials change, so the rig is taken by
// value; `written` (when given) receives it as written.
bool MakeX(
    xrig::Rig rig, const std::string& sourceName, std::string* text, xrig::Rig* written, std::string* error)
{
    xrig::RigMesh mesh = xrig::BuildGeometry(rig);
    // Both branches pass the rig and the mesh together to be changed, so WriteX must get this pair
    // and not the rig the caller holds.
    if (rig.stage) {
        xrig::ShadeStage(&rig, &mesh);
        xrig::MergeVertices(&mesh);
    } else {
        xrig::DropUnusedMaterials(&rig, &mesh);
    }
    *text = xrig::WriteX(rig, mesh, sourceName);
    // Checked in memory: both callers write the text only after MakeX succeeds, so a text that
    // fails here does not replace a file on disk.
    if (!CheckReadsBack(*text, error)) {
        *error = "the written file does not read back: " + *error;
        return false;
    }
    // Moved out last, since WriteX above still needs the rig.
    if (written)
        *written = std::move(rig);
    return true;
}

int WriteSingle(const std::string& input, const std::string& output)
{
    std::string source, text, error;
    if (!ReadText(input, &source))
        return Fail("cannot read " + input);
    xrig::Rig rig;
    if (!xrig::ParseRig(source, &rig, &error))
        return Fail(input + ": " + error);
    // A figure as its rig has it: the optional parts left out.
    if (!rig.stage && !xrig::ApplyVariant({}, &rig, &error))
        return Fail(input + ": " + error);
    // Only the file name is handed on as the source, so the folder through which the input was
    // given plays no part in the text.
    if (!MakeX(rig, fs::path(input).filename().string(), &text, nullptr, &error))
        return Fail(input + ": " + error);
    return WriteIfChanged(output, text) ? 0 : Fail("cannot write " + output);
}

std::string FolderOf(const std::string& member)
{
    // Keeps the slash, so a file name can be appended directly: "model/a.x" gives "model/".
    // Without a slash npos + 1 wraps to 0 and the folder is empty.
    return member.substr(0, member.rfind('/') + 1);
}

// Manifest lines, each member once; a member named twice with two sources is refused.
class Manifest {
public:
    bool Add(const std::string& member, const std::string& source, std::string* error)
    {
        // try_emplace leaves an existing entry alone, so its source can be compared. The same pair
        // again is accepted without a second line, as happens when two models in one folder share
        // a texture.
        auto [it, added] = sources_.try_emplace(member, source);
        if (added)
            lines_ += member + "  " + source + "\n";
        else if (it->second != source) {
            *error = member + " would be packed from both " + it->second + " and " + source;
            return false;
        }
        return true;
    }
    const std::string& Text() const { return lines_; }

private:
    // Serves only to find repeats; the lines themselves keep the order in which members were
    // added.
    std::map<std::string, std::string> sources_;
    std::string lines_
        = "# Written by xrig from the content table: the demo models and stages and their textures.\n";
};

// Makes the entries of a table one by one. The manifest and the set of written members last across
// all entries, which is how clashes between two entries are found. On failure the methods give
// only the reason; WriteTable puts the table line and the member in front.
class TableWriter {
public:
    TableWriter(fs::path tableFolder, fs::path out)
        : tableFolder_(std::move(tableFolder))
        , out_(std::move(out))
    {
    }

    bool Model(const xrig::ModelEntry& e, std::string* error)
    {
        xrig::Rig rig;
        if (!ReadRig(e.rigFile, &rig, error) || !xrig::ApplyVariant(e.variant, &rig, error))
            return false;
        std::string text;
        xrig::Rig written;
        // MakeX works on a copy, so two rigs exist from here: written has the materials left after
        // the unused ones were dropped, while rig still has its list of images. Taking the
        // textures from written keeps pictures that no face uses out of the manifest.
        if (!MakeX(rig, e.rigFile, &text, &written, error) || !Write(e.member, text, error))
            return false;
        for (const std::string& file : Textures(written)) {
            const xrig::RigImage* image = nullptr;
            // Runs through all images without stopping, so of two with the same file the last one
            // counts.
            for (const xrig::RigImage& i : rig.images)
                image = i.file == file ? &i : image;
            if (!image) {
                *error = "no picture for the texture " + file;
                return false;
            }
            // The texture is packed into the model's own folder: for the member "model/a.x" and
            // the file "b.png" the line names "model/b.png".
            if (!manifest_.Add(FolderOf(e.member) + file, "modeltex/" + image->source, error))
                return false;
        }
        return true;
    }

    bool Stage(const xrig::StageEntry& e, std::string* error)
    {
        xrig::Rig rig;
        // An empty rigFile is what marks a generated stage, here and in the source name below.
        if (e.rigFile.empty() ? !xrig::GenerateStage(e, &rig, error) : !ReadRig(e.rigFile, &rig, error))
            return false;
        // A description that was read may be a figure, and MakeX would then take the figure's path
        // without any shading.
        if (!rig.stage) {
            *error = e.rigFile + " is not a stage";
            return false;
        }
        std::string text;
        xrig::Rig shaded;
        const std::string source
            = e.rigFile.empty() ? e.kind + " " + e.style + " " + std::to_string(e.seed) : e.rigFile;
        if (!MakeX(rig, source, &text, &shaded, error) || !Write(e.member, text, error))
            return false;
        // The names come from the shaded rig, because the shading changes the materials and the
        // written file refers to the changed ones. The floor samples below are made from the rig
        // as it was before.
        for (const std::string& file : Textures(shaded))
            if (!manifest_.Add(FolderOf(e.member) + file, "stagetex/" + e.palette + "/" + file, error))
                return false;
        // The member's folders are kept under walk: "map/f01.x" becomes walk/map/f01.walk in the
        // output folder.
        const fs::path walk = out_ / "walk" / fs::path(e.member).replace_extension(".walk");
        if (!WriteIfChanged(walk, xrig::WalkFileText(rig, e.member))) {
            *error = "cannot write " + walk.string();
            return false;
        }
        return true;
    }

    const Manifest& manifest() const { return manifest_; }

private:
    bool ReadRig(const std::string& file, xrig::Rig* rig, std::string* error)
    {
        std::string text;
        if (!ReadText(tableFolder_ / file, &text)) {
            *error = "cannot read " + file;
            return false;
        }
        if (!xrig::ParseRig(text, rig, error)) {
            *error = file + ": " + *error;
            return false;
        }
        return true;
    }

    bool Write(const std::string& member, const std::string& text, std::string* error)
    {
        // The manifest would not notice a member made twice, since its source is the same both
        // times, and the second file would replace the first. The set is therefore asked before
        // anything is written.
        if (!written_.insert(member).second) {
            *error = "the member is made twice";
            return false;
        }
        if (!WriteIfChanged(out_ / member, text)) {
            *error = "cannot write " + (out_ / member).string();
            return false;
        }
        // A made file is its own source: the manifest names it by its path under the output
        // folder.
        return manifest_.Add(member, member, error);
    }

    static std::set<std::string> Textures(const xrig::Rig& rig)
    {
        // A set, so that materials sharing a texture give it once, and in sorted order, which
        // keeps the manifest lines the same from run to run.
        std::set<std::string> files;
        for (const xrig::RigMaterial& m : rig.materials)
            if (!m.texture.empty())
                files.insert(m.texture);
        return files;
    }

    fs::path tableFolder_;
    fs::path out_;
    Manifest manifest_;
    std::set<std::string> written_;
};

// Stops at the first entry that fails. Files made for earlier entries stay, but the manifest is
// written only after all entries have succeeded.
int WriteTable(const std::string& tablePath, const std::string& out, const std::string& manifestPath)
{
    std::string text, error;
    if (!ReadText(tablePath, &text))
        return Fail("cannot read " + tablePath);
    xrig::ContentTable table;
    if (!xrig::ParseContentTable(text, &table, &error))
        return Fail(tablePath + ": " + error);
    // For a table named without a folder the parent path is empty, and rig files are then looked
    // up from the current folder.
    TableWriter writer(fs::path(tablePath).parent_path(), out);
    for (const xrig::ModelEntry& e : table.models)
        if (!writer.Model(e, &error))
            return Fail(tablePath + ": line " + std::to_string(e.line) + ": " + e.member + ": " + error);
    for (const xrig::StageEntry& e : table.stages)
        if (!writer.Stage(e, &error))
            return Fail(tablePath + ": line " + std::to_string(e.line) + ": " + e.member + ": " + error);
    // Written every time, so that the packer, which reads the members, runs after any change.
    std::ofstream manifest(manifestPath, std::ios::binary);
    manifest << writer.manifest().Text();
    return manifest.flush() ? 0 : Fail("cannot write " + manifestPath);
}

} // namespace

int main(int argc, char** argv)
{
    std::map<std::string, std::string> options;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option standing last has no value; it fails this test, is refused as an input for its
        // leading "--", and ends in the usage text.
        if ((a == "--output" || a == "--table" || a == "--out" || a == "--manifest") && i + 1 < argc)
            options[a] = argv[++i];
        else if (input.empty() && a.rfind("--", 0) != 0)
            input = a;
        else
            return Fail(kUsage);
    }
    // The exact number of options keeps the two forms apart: --output together with --table
    // matches neither and prints the usage. A repeated option counts once, with its last value.
    if (options.size() == 1 && options.count("--output") && !input.empty())
        return WriteSingle(input, options["--output"]);
    if (options.size() == 3 && options.count("--table") && options.count("--out")
        && options.count("--manifest") && input.empty())
        return WriteTable(options["--table"], options["--out"], options["--manifest"]);
    return Fail(kUsage);
}
