# Skinned models: indexed blending of up to four bones per vertex from a palette of 26
# view-space bone matrices, one directional light, the texture of stage 0.
# The last blend weight is 1 minus the others; CurNumBones is the number of weights - 1.
param float4x4[26] mWorldMatrixArray
param float4x4 mViewProj
param float4 lhtDir = 0 0.7071068 -0.7071068 0
param float4 MaterialDiffuse = 1 1 1 1
param float4 MaterialAmbient = 0 0 0 0
param int CurNumBones = 0
param float4 g_color = 1 1 1 1
sampler s_texture stage0 filter=linear address=wrap

vertex skin_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_BLENDWEIGHT) in vec3 in_weights;
layout(location = LOC_BLENDINDICES) in vec4 in_indices;
layout(location = LOC_NORMAL) in vec3 in_normal;
layout(location = LOC_TEXCOORD0) in vec2 in_uv;
out vec2 v_uv;
out vec4 v_diffuse;
void main()
{
    // The index bytes arrive as a colour: bytes 0, 1, 2, 3 in b, g, r, a.
    ivec4 index = ivec4(in_indices.zyxw * 255.0 + 0.5);
    float weights[3] = float[3](in_weights.x, in_weights.y, in_weights.z);
    vec3 position = vec3(0.0);
    vec3 normal = vec3(0.0);
    float last = 1.0;
    for (int i = 0; i < CurNumBones; ++i) {
        mat4 bone = mWorldMatrixArray[index[i]];
        position += (bone * vec4(in_position, 1.0)).xyz * weights[i];
        normal += mat3(bone) * in_normal * weights[i];
        last -= weights[i];
    }
    mat4 lastBone = mWorldMatrixArray[index[CurNumBones]];
    position += (lastBone * vec4(in_position, 1.0)).xyz * last;
    normal += mat3(lastBone) * in_normal * last;
    gl_Position = mViewProj * vec4(position, 1.0);
    float light = max(dot(normalize(normal), lhtDir.xyz), 0.0);
    v_diffuse = vec4(MaterialAmbient.rgb + light * MaterialDiffuse.rgb, 1.0);
    v_uv = in_uv;
}
end

fragment skin_fs
in vec2 v_uv;
in vec4 v_diffuse;
void main()
{
    vec4 texel = texture(s_texture, v_uv);
    frag_color = vec4(v_diffuse.rgb * texel.rgb * g_color.rgb, texel.a * g_color.a);
}
end

technique SkinnedTech
pass 0 skin_vs skin_fs
