# Static models: each subset is its texture times g_color.
param float4x4 g_wvp
param float4 g_color = 1 1 1 1
param texture g_texture
sampler s_texture g_texture filter=linear address=wrap

vertex mesh_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_TEXCOORD0) in vec2 in_uv;
out vec2 v_uv;
void main()
{
    gl_Position = g_wvp * vec4(in_position, 1.0);
    v_uv = in_uv;
}
end

fragment mesh_fs
in vec2 v_uv;
void main()
{
    frag_color = texture(s_texture, v_uv) * g_color;
}
end

technique BasicTech
pass 0 mesh_vs mesh_fs
