# Textured quads: 2D sprites, 3D quads and sword trails.
# Pass 0 sets no render state: it draws with the blend states the caller has set.
# Pass 1 adds its colour onto the target and leaves the depth buffer alone.
param float4x4 g_wvp
param float4 g_color = 1 1 1 1
param float4 g_add = 0 0 0 0
param texture g_texture
sampler s_texture g_texture filter=linear address=wrap

vertex quad_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_TEXCOORD0) in vec2 in_uv;
out vec2 v_uv;
void main()
{
    gl_Position = g_wvp * vec4(in_position, 1.0);
    v_uv = in_uv;
}
end

fragment quad_fs
in vec2 v_uv;
void main()
{
    frag_color = texture(s_texture, v_uv) * g_color + g_add;
}
end

technique BasicTech
pass 0 quad_vs quad_fs
pass 1 quad_vs quad_fs AlphaBlendEnable=true SrcBlend=SrcAlpha DestBlend=One ZWriteEnable=false
