// The Vulkan backend of Dear ImGui 1.86 binds only the font's descriptor set. Built through this
// wrapper, the backend's own layouts are reachable, so the renderer can bind other textures'
// descriptor sets with draw callbacks.
#include "/usr/share/doc/libimgui-dev/examples/backends/imgui_impl_vulkan.cpp"

bool vorix_imgui_vulkan_layouts(VkDescriptorSetLayout* set_layout, VkPipelineLayout* pipeline_layout,
                                VkDescriptorSet* font_set) {
    ImGui_ImplVulkan_Data* bd = ImGui_ImplVulkan_GetBackendData();
    if (!bd) return false;
    *set_layout = bd->DescriptorSetLayout;
    *pipeline_layout = bd->PipelineLayout;
    *font_set = bd->DescriptorSet;
    return true;
}
