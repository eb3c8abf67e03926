#pragma once

#include <cmath>
#include <string>

// X files for the model tests.
namespace modelfixture {

inline const char kHeader[] = "xof 0303txt 0032\n";

inline std::string Num(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.7g", v);
    return b;
}

// A vertical strip two units wide and `bones` units high in frame "Root", facing -z, its row
// r of vertices at height r. Bone Bb sits at height b (a chain B0 > B1 > ...); row r follows
// bone min(r, bones - 1), rows between two bones are shared half and half. The material names
// `texture` when given. Motion 0 "Idle" holds the bind pose for 1 s; motion 1 "Walk" bends
// bones B1 to B`bentBones` about z, each up to `bendDegrees` at 0.5 s and back at 1 s.
inline std::string SkinnedStrip(
    int bones, double bendDegrees = 40.0, const std::string& texture = "", int bentBones = 1)
{
    int rows = bones + 1;
    std::string s = std::string(kHeader)
        + "Frame Root {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    s += " Mesh Body {\n  " + std::to_string(2 * rows) + ";\n";
    for (int r = 0; r < rows; ++r)
        s += "  -1;" + std::to_string(r) + ";0;, 1;" + std::to_string(r) + ";0;"
            + (r + 1 == rows ? ";\n" : ",\n");
    s += "  " + std::to_string(bones) + ";\n";
    for (int r = 0; r < bones; ++r) {
        int l0 = 2 * r, r0 = 2 * r + 1, l1 = 2 * r + 2, r1 = 2 * r + 3;
        s += "  4;" + std::to_string(l0) + "," + std::to_string(l1) + "," + std::to_string(r1) + ","
            + std::to_string(r0) + (r + 1 == bones ? ";;\n" : ";,\n");
    }
    s += "  MeshNormals { 1; 0;0;-1;; " + std::to_string(bones) + ";";
    for (int r = 0; r < bones; ++r)
        s += std::string(" 4;0,0,0,0;") + (r + 1 == bones ? ";" : ",");
    s += " }\n  MeshTextureCoords { " + std::to_string(2 * rows) + ";";
    for (int r = 0; r < rows; ++r)
        s += " 0;" + Num(1.0 - double(r) / bones) + ";, 1;" + Num(1.0 - double(r) / bones) + ";"
            + (r + 1 == rows ? ";" : ",");
    s += " }\n  MeshMaterialList { 1; 1; 0;; Material M { 1;1;1;1;; 10; 0;0;0;; 0;0;0;;";
    if (!texture.empty())
        s += " TextureFilename { \"" + texture + "\"; }";
    s += " } }\n";
    s += "  XSkinMeshHeader { 2; 4; " + std::to_string(bones) + "; }\n";
    for (int b = 0; b < bones; ++b) {
        // Rows at and above b up to the next bone; row b shared with bone b - 1.
        std::string idx, w;
        int n = 0;
        auto add = [&](int row, double weight) {
            for (int v : { 2 * row, 2 * row + 1 }) {
                idx += (n ? "," : "") + std::to_string(v);
                w += (n ? "," : "") + Num(weight);
                ++n;
            }
        };
        add(b, b == 0 ? 1.0 : 0.5);
        if (b + 1 == bones)
            add(b + 1, 1.0);
        else
            add(b + 1, 0.5);
        s += "  SkinWeights { \"B" + std::to_string(b) + "\"; " + std::to_string(n) + "; " + idx + "; " + w
            + "; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0," + std::to_string(-b) + ",0,1;; }\n";
    }
    s += " }\n";
    for (int b = 0; b < bones; ++b)
        s += " Frame B" + std::to_string(b) + " {\n  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,"
            + (b == 0 ? "0" : "1") + ",0,1;; }\n";
    for (int b = 0; b < bones; ++b)
        s += " }\n";
    s += "}\nAnimTicksPerSecond { 4800; }\n";
    double half = bendDegrees * 3.14159265358979 / 360.0;
    std::string bent = Num(std::cos(half)) + ",0,0," + Num(std::sin(half));
    s += "AnimationSet Idle { Animation { {B1} AnimationKey { 0; 2; 0;4;1,0,0,0;;, 4800;4;1,0,0,0;;; } } }\n";
    s += "AnimationSet Walk {";
    for (int b = 1; b <= bentBones && b < bones; ++b)
        s += " Animation { {B" + std::to_string(b) + "} AnimationKey { 0; 3; 0;4;1,0,0,0;;, 2400;4;" + bent
            + ";;, 4800;4;1,0,0,0;;; } }";
    s += " }\n";
    return s;
}

} // namespace modelfixture
