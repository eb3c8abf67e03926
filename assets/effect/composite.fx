# Adds a texture onto the target, magnified with bilinear filtering and clamped at its edges:
# the composite of a pass drawn at reduced resolution. The vertices come in clip space.
param float4x4 g_wvp
param texture g_texture
sampler s_texture g_texture filter=linear address=clamp

vertex composite_vs
layout(location = LOC_POSITION) in vec3 in_position;
layout(location = LOC_TEXCOORD0) in vec2 in_uv;
out vec2 v_uv;
void main()
{
    gl_Position = g_wvp * vec4(in_position, 1.0);
    v_uv = in_uv;
}
end

fragment composite_fs
in vec2 v_uv;
void main()
{
    frag_color = texture(s_texture, v_uv);
}
end

technique BasicTech
pass 0 composite_vs composite_fs AlphaBlendEnable=true SrcBlend=One DestBlend=One ZEnable=false ZWriteEnable=false AlphaTestEnable=false StencilEnable=false CullMode=None
