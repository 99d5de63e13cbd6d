// Vulkan back end, used when Direct3D 12 cannot start. vulkan-1.dll is loaded at run time from
// the system folder. Vulkan's Windows surfaces are opaque, so this path draws without per-pixel
// transparency.
//
// Implemented:
// [x] instance, Win32 surface and device on the physical device the power preference favours
// [x] FIFO swap chain of two images, rebuilt when out of date, suboptimal or resized
// [x] RGBA textures as combined image samplers from one descriptor pool; release frees them
// [x] the font atlas as a one-channel texture read as white with alpha, uploaded again after the
//     fonts were baked for another scale
// [x] logical draw data: Dear ImGui's back end applies FramebufferScale to geometry and scissors
// [x] vulkan-1.dll loaded at run time from the system folder, functions looked up by name
// [ ] per-pixel transparency (Windows surfaces are opaque)
// [ ] device loss: a failing frame is logged once and dropped; the device is not made again
// [ ] validation layers, HDR or present modes other than FIFO
#include <windows.h>

#define VK_USE_PLATFORM_WIN32_KHR
#include <imgui.h>
#include <imgui_impl_vulkan.h>
#include <vulkan/vulkan.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "renderer/backend_win32.h"
#include "util/handle_win32.h"
#include "util/log.h"

bool vorix_imgui_vulkan_layouts(VkDescriptorSetLayout* set_layout, VkPipelineLayout* pipeline_layout,
                                VkDescriptorSet* font_set);

namespace vorix::renderer {
namespace {

constexpr std::uint32_t kMinImageCount = 2;
constexpr std::uint32_t kDescriptorSets = 64;

#define VORIX_VK_FUNCTIONS(X)                      \
    X(vkDestroyInstance)                           \
    X(vkEnumeratePhysicalDevices)                  \
    X(vkGetPhysicalDeviceProperties)               \
    X(vkGetPhysicalDeviceQueueFamilyProperties)    \
    X(vkGetPhysicalDeviceMemoryProperties)         \
    X(vkEnumerateDeviceExtensionProperties)        \
    X(vkGetPhysicalDeviceSurfaceSupportKHR)        \
    X(vkCreateWin32SurfaceKHR)                     \
    X(vkDestroySurfaceKHR)                         \
    X(vkCreateDevice)                              \
    X(vkDestroyDevice)                             \
    X(vkGetDeviceQueue)                            \
    X(vkDeviceWaitIdle)                            \
    X(vkQueueWaitIdle)                             \
    X(vkCreateDescriptorPool)                      \
    X(vkDestroyDescriptorPool)                     \
    X(vkAllocateDescriptorSets)                    \
    X(vkFreeDescriptorSets)                        \
    X(vkUpdateDescriptorSets)                      \
    X(vkAcquireNextImageKHR)                       \
    X(vkQueuePresentKHR)                           \
    X(vkQueueSubmit)                               \
    X(vkWaitForFences)                             \
    X(vkResetFences)                               \
    X(vkResetCommandPool)                          \
    X(vkCreateCommandPool)                         \
    X(vkDestroyCommandPool)                        \
    X(vkAllocateCommandBuffers)                    \
    X(vkFreeCommandBuffers)                        \
    X(vkBeginCommandBuffer)                        \
    X(vkEndCommandBuffer)                          \
    X(vkCmdBeginRenderPass)                        \
    X(vkCmdEndRenderPass)                          \
    X(vkCmdBindDescriptorSets)                     \
    X(vkCmdPipelineBarrier)                        \
    X(vkCmdCopyBufferToImage)                      \
    X(vkCreateImage)                               \
    X(vkDestroyImage)                              \
    X(vkCreateImageView)                           \
    X(vkDestroyImageView)                          \
    X(vkCreateBuffer)                              \
    X(vkDestroyBuffer)                             \
    X(vkGetImageMemoryRequirements)                \
    X(vkGetBufferMemoryRequirements)               \
    X(vkAllocateMemory)                            \
    X(vkFreeMemory)                                \
    X(vkBindImageMemory)                           \
    X(vkBindBufferMemory)                          \
    X(vkMapMemory)                                 \
    X(vkUnmapMemory)

struct Vk {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
    PFN_vkCreateInstance vkCreateInstance = nullptr;
#define VORIX_VK_MEMBER(name) PFN_##name name = nullptr;
    VORIX_VK_FUNCTIONS(VORIX_VK_MEMBER)
#undef VORIX_VK_MEMBER
};

std::string vk_text(VkResult result) { return fmt::format("VkResult {}", static_cast<int>(result)); }

// The texture-binding callback runs inside ImGui_ImplVulkan_RenderDrawData on this thread.
struct BindState {
    PFN_vkCmdBindDescriptorSets bind = nullptr;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
};
thread_local BindState g_bind;

void bind_texture_callback(const ImDrawList*, const ImDrawCmd* cmd) {
    auto set = reinterpret_cast<VkDescriptorSet>(cmd->UserCallbackData);
    g_bind.bind(g_bind.command_buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, g_bind.layout, 0, 1, &set, 0, nullptr);
}

void report_backend_error(VkResult result) {
    if (result < 0) log::error(kRendererLogTarget, "Vulkan call inside Dear ImGui failed: {}", vk_text(result));
}

class VulkanBackend final : public RenderBackend {
public:
    ~VulkanBackend() override { shutdown(); }

    Backend kind() const override { return Backend::Vulkan; }

    // Each step returns why it failed, or nothing; shutdown() releases whatever was made.
    std::string start(HWND hwnd, std::uint32_t width, std::uint32_t height, PowerPreference preference) {
        std::string error = create_instance();
        if (error.empty()) error = create_surface(hwnd);
        if (error.empty()) error = pick_device(preference);
        if (error.empty()) error = create_device();
        if (error.empty()) error = create_pools();
        if (error.empty()) error = create_swap_chain(width, height);
        if (error.empty()) error = start_imgui();
        if (!error.empty()) return error;
        log::info(kRendererLogTarget, "Renderer started: Vulkan on device '{}'", device_name_);
        return {};
    }
    void new_frame() override {
        ImGui_ImplVulkan_NewFrame();
        if (!fonts_uploaded_) upload_fonts();
    }

    void fonts_changed() override {
        // Frames in flight still read the old image.
        if (device_) vk_.vkDeviceWaitIdle(device_);
        destroy(font_texture_);
        fonts_uploaded_ = false;
    }

    void render(ImDrawData* draw_data, std::uint32_t width, std::uint32_t height) override {
        if (width == 0 || height == 0) return;
        if (rebuild_ || static_cast<int>(width) != window_.Width || static_cast<int>(height) != window_.Height) {
            ImGui_ImplVulkan_SetMinImageCount(kMinImageCount);
            ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &window_, queue_family_, nullptr,
                                                   static_cast<int>(width), static_cast<int>(height), kMinImageCount);
            window_.FrameIndex = 0;
            rebuild_ = false;
        }

        VkSemaphore acquired = window_.FrameSemaphores[window_.SemaphoreIndex].ImageAcquiredSemaphore;
        VkSemaphore complete = window_.FrameSemaphores[window_.SemaphoreIndex].RenderCompleteSemaphore;
        VkResult result =
            vk_.vkAcquireNextImageKHR(device_, window_.Swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &window_.FrameIndex);
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) {
            rebuild_ = true;
            if (result == VK_ERROR_OUT_OF_DATE_KHR) return;
        } else if (result != VK_SUCCESS) {
            log_once("vkAcquireNextImageKHR", result);
            return;
        }

        ImGui_ImplVulkanH_Frame& frame = window_.Frames[window_.FrameIndex];
        vk_.vkWaitForFences(device_, 1, &frame.Fence, VK_TRUE, UINT64_MAX);
        vk_.vkResetFences(device_, 1, &frame.Fence);
        vk_.vkResetCommandPool(device_, frame.CommandPool, 0);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vk_.vkBeginCommandBuffer(frame.CommandBuffer, &begin);
        VkRenderPassBeginInfo pass{};
        pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        pass.renderPass = window_.RenderPass;
        pass.framebuffer = frame.Framebuffer;
        pass.renderArea.extent.width = static_cast<std::uint32_t>(window_.Width);
        pass.renderArea.extent.height = static_cast<std::uint32_t>(window_.Height);
        pass.clearValueCount = 1;
        pass.pClearValues = &window_.ClearValue;
        vk_.vkCmdBeginRenderPass(frame.CommandBuffer, &pass, VK_SUBPASS_CONTENTS_INLINE);

        insert_texture_binds(draw_data);
        g_bind = {vk_.vkCmdBindDescriptorSets, frame.CommandBuffer, pipeline_layout_};
        ImGui_ImplVulkan_RenderDrawData(draw_data, frame.CommandBuffer);
        g_bind.command_buffer = VK_NULL_HANDLE;

        vk_.vkCmdEndRenderPass(frame.CommandBuffer);
        vk_.vkEndCommandBuffer(frame.CommandBuffer);
        VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired;
        submit.pWaitDstStageMask = &wait_stage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &frame.CommandBuffer;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &complete;
        result = vk_.vkQueueSubmit(queue_, 1, &submit, frame.Fence);
        if (result != VK_SUCCESS) {
            log_once("vkQueueSubmit", result);
            return;
        }

        VkPresentInfoKHR present{};
        present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &complete;
        present.swapchainCount = 1;
        present.pSwapchains = &window_.Swapchain;
        present.pImageIndices = &window_.FrameIndex;
        result = vk_.vkQueuePresentKHR(queue_, &present);
        if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) rebuild_ = true;
        else if (result != VK_SUCCESS) log_once("vkQueuePresentKHR", result);
        window_.SemaphoreIndex = (window_.SemaphoreIndex + 1) % window_.ImageCount;
    }

    std::optional<ImTextureID> upload_texture(const std::uint8_t* rgba, std::uint32_t width,
                                              std::uint32_t height) override {
        if (!rgba || width == 0 || height == 0) return std::nullopt;
        Texture texture;
        if (!make_image(rgba, width, height, VK_FORMAT_R8G8B8A8_UNORM, texture)) return fail_texture(texture);

        VkDescriptorSetAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        alloc.descriptorPool = pool_;
        alloc.descriptorSetCount = 1;
        alloc.pSetLayouts = &set_layout_;
        if (vk_.vkAllocateDescriptorSets(device_, &alloc, &texture.set) != VK_SUCCESS) return fail_texture(texture);
        VkDescriptorImageInfo image{};
        image.imageView = texture.view;
        image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        VkWriteDescriptorSet write{};
        write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        write.dstSet = texture.set;
        write.descriptorCount = 1;
        write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        write.pImageInfo = &image;
        vk_.vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);
        textures_.push_back(texture);
        return reinterpret_cast<ImTextureID>(texture.set);
    }

    void release_texture(ImTextureID id) override {
        for (auto it = textures_.begin(); it != textures_.end(); ++it) {
            if (reinterpret_cast<ImTextureID>(it->set) != id) continue;
            vk_.vkDeviceWaitIdle(device_);
            destroy(*it);
            textures_.erase(it);
            return;
        }
    }

private:
    struct Texture {
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkImageView view = VK_NULL_HANDLE;
        VkDescriptorSet set = VK_NULL_HANDLE;
    };

    // vulkan-1.dll, the instance with the Win32 surface extensions, and every function we call.
    std::string create_instance() {
        library_.reset(LoadLibraryExW(L"vulkan-1.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (!library_) return "vulkan-1.dll is not available";
        vk_.vkGetInstanceProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(
            reinterpret_cast<void*>(GetProcAddress(library_.get(), "vkGetInstanceProcAddr")));
        if (!vk_.vkGetInstanceProcAddr) return "vkGetInstanceProcAddr is missing";
        vk_.vkCreateInstance =
            reinterpret_cast<PFN_vkCreateInstance>(vk_.vkGetInstanceProcAddr(VK_NULL_HANDLE, "vkCreateInstance"));
        if (!vk_.vkCreateInstance) return "vkCreateInstance is missing";

        const char* instance_extensions[] = {VK_KHR_SURFACE_EXTENSION_NAME, VK_KHR_WIN32_SURFACE_EXTENSION_NAME};
        VkApplicationInfo app{};
        app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
        app.apiVersion = VK_API_VERSION_1_0;
        VkInstanceCreateInfo instance_info{};
        instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
        instance_info.pApplicationInfo = &app;
        instance_info.enabledExtensionCount = 2;
        instance_info.ppEnabledExtensionNames = instance_extensions;
        const VkResult result = vk_.vkCreateInstance(&instance_info, nullptr, &instance_);
        if (result != VK_SUCCESS) return "vkCreateInstance failed: " + vk_text(result);

#define VORIX_VK_LOAD(name)                                                                          \
    vk_.name = reinterpret_cast<PFN_##name>(vk_.vkGetInstanceProcAddr(instance_, #name));            \
    if (!vk_.name) return "Vulkan function " #name " is missing";
        VORIX_VK_FUNCTIONS(VORIX_VK_LOAD)
#undef VORIX_VK_LOAD
        return {};
    }

    std::string create_surface(HWND hwnd) {
        VkWin32SurfaceCreateInfoKHR surface_info{};
        surface_info.sType = VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
        surface_info.hinstance = GetModuleHandleW(nullptr);
        surface_info.hwnd = hwnd;
        const VkResult result = vk_.vkCreateWin32SurfaceKHR(instance_, &surface_info, nullptr, &surface_);
        if (result != VK_SUCCESS) return "vkCreateWin32SurfaceKHR failed: " + vk_text(result);
        return {};
    }

    // The device with one queue of the family pick_device chose, and that queue.
    std::string create_device() {
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo queue_info{};
        queue_info.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
        queue_info.queueFamilyIndex = queue_family_;
        queue_info.queueCount = 1;
        queue_info.pQueuePriorities = &priority;
        const char* device_extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
        VkDeviceCreateInfo device_info{};
        device_info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
        device_info.queueCreateInfoCount = 1;
        device_info.pQueueCreateInfos = &queue_info;
        device_info.enabledExtensionCount = 1;
        device_info.ppEnabledExtensionNames = device_extensions;
        const VkResult result = vk_.vkCreateDevice(physical_, &device_info, nullptr, &device_);
        if (result != VK_SUCCESS) return "vkCreateDevice failed: " + vk_text(result);
        vk_.vkGetDeviceQueue(device_, queue_family_, 0, &queue_);
        return {};
    }

    // The descriptor pool for textures and the command pool for their uploads.
    std::string create_pools() {
        VkDescriptorPoolSize pool_size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, kDescriptorSets};
        VkDescriptorPoolCreateInfo pool_info{};
        pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        pool_info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
        pool_info.maxSets = kDescriptorSets;
        pool_info.poolSizeCount = 1;
        pool_info.pPoolSizes = &pool_size;
        VkResult result = vk_.vkCreateDescriptorPool(device_, &pool_info, nullptr, &pool_);
        if (result != VK_SUCCESS) return "vkCreateDescriptorPool failed: " + vk_text(result);

        VkCommandPoolCreateInfo command_pool_info{};
        command_pool_info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        command_pool_info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        command_pool_info.queueFamilyIndex = queue_family_;
        result = vk_.vkCreateCommandPool(device_, &command_pool_info, nullptr, &upload_pool_);
        if (result != VK_SUCCESS) return "vkCreateCommandPool failed: " + vk_text(result);
        return {};
    }

    // Dear ImGui's window helper makes the swap chain, its render pass and its frames.
    std::string create_swap_chain(std::uint32_t width, std::uint32_t height) {
        // The Dear ImGui back end and its window helpers share our instance's functions.
        if (!ImGui_ImplVulkan_LoadFunctions(
                [](const char* name, void* self) {
                    auto* backend = static_cast<VulkanBackend*>(self);
                    return backend->vk_.vkGetInstanceProcAddr(backend->instance_, name);
                },
                this))
            return "the Dear ImGui Vulkan back end could not load its functions";

        window_.Surface = surface_;
        const VkFormat formats[] = {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_B8G8R8_UNORM,
                                    VK_FORMAT_R8G8B8_UNORM};
        window_.SurfaceFormat = ImGui_ImplVulkanH_SelectSurfaceFormat(physical_, surface_, formats, 4,
                                                                      VK_COLORSPACE_SRGB_NONLINEAR_KHR);
        const VkPresentModeKHR modes[] = {VK_PRESENT_MODE_FIFO_KHR};
        window_.PresentMode = ImGui_ImplVulkanH_SelectPresentMode(physical_, surface_, modes, 1);
        window_.ClearEnable = true;
        window_.ClearValue.color.float32[0] = kClearGrey;
        window_.ClearValue.color.float32[1] = kClearGrey;
        window_.ClearValue.color.float32[2] = kClearGrey;
        window_.ClearValue.color.float32[3] = kClearAlpha;
        window_ready_ = true;  // from here the helper owns the surface
        surface_ = VK_NULL_HANDLE;
        ImGui_ImplVulkanH_CreateOrResizeWindow(instance_, physical_, device_, &window_, queue_family_, nullptr,
                                               static_cast<int>(width), static_cast<int>(height), kMinImageCount);
        if (!window_.Swapchain) return "the Vulkan swap chain could not be created";
        return {};
    }

    std::string start_imgui() {
        ImGui_ImplVulkan_InitInfo init{};
        init.Instance = instance_;
        init.PhysicalDevice = physical_;
        init.Device = device_;
        init.QueueFamily = queue_family_;
        init.Queue = queue_;
        init.DescriptorPool = pool_;
        init.MinImageCount = kMinImageCount;
        init.ImageCount = window_.ImageCount;
        init.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
        init.CheckVkResultFn = report_backend_error;
        if (!ImGui_ImplVulkan_Init(&init, window_.RenderPass)) return "the Dear ImGui Vulkan back end could not start";
        imgui_ready_ = true;
        if (!vorix_imgui_vulkan_layouts(&set_layout_, &pipeline_layout_, &font_set_))
            return "the Dear ImGui Vulkan back end gave no layouts";
        return {};
    }

    // An image with its view, filled from `pixels`: RGBA, or one alpha byte a pixel (R8) that
    // the view reads as white with that alpha, as the font atlas's RGBA copy would be.
    bool make_image(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, VkFormat format,
                    Texture& texture) {
        const bool alpha_only = format == VK_FORMAT_R8_UNORM;
        const VkDeviceSize size = VkDeviceSize{width} * height * (alpha_only ? 1 : 4);

        VkImageCreateInfo image_info{};
        image_info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        image_info.imageType = VK_IMAGE_TYPE_2D;
        image_info.format = format;
        image_info.extent = {width, height, 1};
        image_info.mipLevels = 1;
        image_info.arrayLayers = 1;
        image_info.samples = VK_SAMPLE_COUNT_1_BIT;
        image_info.tiling = VK_IMAGE_TILING_OPTIMAL;
        image_info.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        image_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        image_info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        if (vk_.vkCreateImage(device_, &image_info, nullptr, &texture.image) != VK_SUCCESS) return false;
        VkMemoryRequirements image_req;
        vk_.vkGetImageMemoryRequirements(device_, texture.image, &image_req);
        if (!allocate(image_req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, texture.memory) ||
            vk_.vkBindImageMemory(device_, texture.image, texture.memory, 0) != VK_SUCCESS)
            return false;

        VkImageViewCreateInfo view_info{};
        view_info.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view_info.image = texture.image;
        view_info.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view_info.format = format;
        if (alpha_only)
            view_info.components = {VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE, VK_COMPONENT_SWIZZLE_ONE,
                                    VK_COMPONENT_SWIZZLE_R};
        view_info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        if (vk_.vkCreateImageView(device_, &view_info, nullptr, &texture.view) != VK_SUCCESS) return false;

        VkBuffer staging = VK_NULL_HANDLE;
        VkDeviceMemory staging_memory = VK_NULL_HANDLE;
        VkBufferCreateInfo buffer_info{};
        buffer_info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        buffer_info.size = size;
        buffer_info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
        buffer_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        bool ok = vk_.vkCreateBuffer(device_, &buffer_info, nullptr, &staging) == VK_SUCCESS;
        if (ok) {
            VkMemoryRequirements req;
            vk_.vkGetBufferMemoryRequirements(device_, staging, &req);
            ok = allocate(req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, staging_memory) &&
                 vk_.vkBindBufferMemory(device_, staging, staging_memory, 0) == VK_SUCCESS;
        }
        void* mapped = nullptr;
        if (ok && vk_.vkMapMemory(device_, staging_memory, 0, size, 0, &mapped) == VK_SUCCESS) {
            std::memcpy(mapped, pixels, static_cast<std::size_t>(size));
            vk_.vkUnmapMemory(device_, staging_memory);
            ok = submit_once([&](VkCommandBuffer cb) {
                VkImageMemoryBarrier barrier{};
                barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
                barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
                barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
                barrier.image = texture.image;
                barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
                barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
                barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
                barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
                vk_.vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                                         nullptr, 1, &barrier);
                VkBufferImageCopy region{};
                region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
                region.imageExtent = {width, height, 1};
                vk_.vkCmdCopyBufferToImage(cb, staging, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
                barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
                barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
                barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
                barrier.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
                vk_.vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                                         nullptr, 0, nullptr, 1, &barrier);
            });
        } else {
            ok = false;
        }
        if (staging) vk_.vkDestroyBuffer(device_, staging, nullptr);
        if (staging_memory) vk_.vkFreeMemory(device_, staging_memory, nullptr);
        return ok;
    }

    std::string pick_device(PowerPreference preference) {
        std::uint32_t count = 0;
        vk_.vkEnumeratePhysicalDevices(instance_, &count, nullptr);
        std::vector<VkPhysicalDevice> devices(count);
        vk_.vkEnumeratePhysicalDevices(instance_, &count, devices.data());
        auto rank = [&](VkPhysicalDeviceType type) {
            switch (type) {
                case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return preference == PowerPreference::HighPerformance ? 1 : 0;
                case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return preference == PowerPreference::LowPower ? 1 : 0;
                case VK_PHYSICAL_DEVICE_TYPE_CPU: return 3;
                default: return 2;
            }
        };
        int best_rank = 1000;
        for (VkPhysicalDevice device : devices) {
            std::uint32_t family = 0;
            if (!usable(device, family)) continue;
            VkPhysicalDeviceProperties props;
            vk_.vkGetPhysicalDeviceProperties(device, &props);
            const int r = preference == PowerPreference::Default && props.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU
                              ? 0
                              : rank(props.deviceType);
            if (r < best_rank) {
                best_rank = r;
                physical_ = device;
                queue_family_ = family;
                device_name_ = props.deviceName;
            }
        }
        return physical_ ? std::string{} : "no Vulkan device can draw to this window";
    }

    bool usable(VkPhysicalDevice device, std::uint32_t& family_out) {
        std::uint32_t count = 0;
        vk_.vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr);
        std::vector<VkExtensionProperties> extensions(count);
        vk_.vkEnumerateDeviceExtensionProperties(device, nullptr, &count, extensions.data());
        const bool swapchain = std::any_of(extensions.begin(), extensions.end(), [](const VkExtensionProperties& e) {
            return std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
        });
        if (!swapchain) return false;
        vk_.vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
        std::vector<VkQueueFamilyProperties> families(count);
        vk_.vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
        for (std::uint32_t i = 0; i < count; ++i) {
            VkBool32 present = VK_FALSE;
            vk_.vkGetPhysicalDeviceSurfaceSupportKHR(device, i, surface_, &present);
            if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present) {
                family_out = i;
                return true;
            }
        }
        return false;
    }

    bool allocate(const VkMemoryRequirements& req, VkMemoryPropertyFlags flags, VkDeviceMemory& memory) {
        VkPhysicalDeviceMemoryProperties props;
        vk_.vkGetPhysicalDeviceMemoryProperties(physical_, &props);
        for (std::uint32_t i = 0; i < props.memoryTypeCount; ++i) {
            if (!(req.memoryTypeBits & (1u << i)) || (props.memoryTypes[i].propertyFlags & flags) != flags) continue;
            VkMemoryAllocateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
            info.allocationSize = req.size;
            info.memoryTypeIndex = i;
            return vk_.vkAllocateMemory(device_, &info, nullptr, &memory) == VK_SUCCESS;
        }
        return false;
    }

    template <class Record>
    bool submit_once(Record record) {
        VkCommandBufferAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        alloc.commandPool = upload_pool_;
        alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        alloc.commandBufferCount = 1;
        VkCommandBuffer cb = VK_NULL_HANDLE;
        if (vk_.vkAllocateCommandBuffers(device_, &alloc, &cb) != VK_SUCCESS) return false;
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vk_.vkBeginCommandBuffer(cb, &begin);
        record(cb);
        vk_.vkEndCommandBuffer(cb);
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &cb;
        const bool ok = vk_.vkQueueSubmit(queue_, 1, &submit, VK_NULL_HANDLE) == VK_SUCCESS &&
                        vk_.vkQueueWaitIdle(queue_) == VK_SUCCESS;
        vk_.vkFreeCommandBuffers(device_, upload_pool_, 1, &cb);
        return ok;
    }

    // The atlas goes up as one byte a pixel into the back end's font descriptor set: a quarter
    // of the RGBA texture the back end would make (tens of MB with Japanese glyphs).
    void upload_fonts() {
        fonts_uploaded_ = true;
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
        bool ok = pixels != nullptr && width > 0 && height > 0 &&
                  make_image(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                             VK_FORMAT_R8_UNORM, font_texture_);
        if (ok) {
            // The set's sampler is the back end's immutable one: only the view changes.
            VkDescriptorImageInfo image{};
            image.imageView = font_texture_.view;
            image.imageLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            VkWriteDescriptorSet write{};
            write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            write.dstSet = font_set_;
            write.descriptorCount = 1;
            write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            write.pImageInfo = &image;
            vk_.vkUpdateDescriptorSets(device_, 1, &write, 0, nullptr);
            atlas.SetTexID(reinterpret_cast<ImTextureID>(font_set_));
            // Uploaded once: the CPU copy can go.
            atlas.ClearTexData();
        } else {
            destroy(font_texture_);
            log::error(kRendererLogTarget, "Vulkan font atlas upload failed");
        }
    }

    // Before each draw whose texture differs from the one bound, a callback binds that texture's
    // descriptor set; the back end binds the font's set at the start and after a state reset.
    void insert_texture_binds(ImDrawData* draw_data) {
        const ImTextureID font = ImGui::GetIO().Fonts->TexID;
        for (int n = 0; n < draw_data->CmdListsCount; ++n) {
            ImDrawList* list = draw_data->CmdLists[n];
            bool needs_binds = false;
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                if (!cmd.UserCallback && cmd.TextureId != font) needs_binds = true;
            if (!needs_binds) continue;
            ImVector<ImDrawCmd> rebuilt;
            rebuilt.reserve(list->CmdBuffer.Size + 4);
            ImTextureID bound = font;
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                if (cmd.UserCallback) {
                    rebuilt.push_back(cmd);
                    if (cmd.UserCallback == ImDrawCallback_ResetRenderState) bound = font;
                    continue;
                }
                if (cmd.TextureId != bound) {
                    ImDrawCmd bind = cmd;
                    bind.ElemCount = 0;
                    bind.UserCallback = bind_texture_callback;
                    bind.UserCallbackData = cmd.TextureId == font ? reinterpret_cast<void*>(font_set_) : cmd.TextureId;
                    rebuilt.push_back(bind);
                    bound = cmd.TextureId;
                }
                rebuilt.push_back(cmd);
            }
            list->CmdBuffer.swap(rebuilt);
        }
    }

    std::optional<ImTextureID> fail_texture(Texture& texture) {
        log::warn(kRendererLogTarget, "Vulkan texture upload failed");
        destroy(texture);
        return std::nullopt;
    }

    void destroy(Texture& texture) {
        if (texture.set) vk_.vkFreeDescriptorSets(device_, pool_, 1, &texture.set);
        if (texture.view) vk_.vkDestroyImageView(device_, texture.view, nullptr);
        if (texture.image) vk_.vkDestroyImage(device_, texture.image, nullptr);
        if (texture.memory) vk_.vkFreeMemory(device_, texture.memory, nullptr);
        texture = {};
    }

    void log_once(const char* call, VkResult result) {
        if (render_error_logged_) return;
        render_error_logged_ = true;
        log::error(kRendererLogTarget, "Vulkan {} failed: {}", call, vk_text(result));
    }

    void shutdown() {
        if (device_) vk_.vkDeviceWaitIdle(device_);
        for (Texture& texture : textures_) destroy(texture);
        textures_.clear();
        destroy(font_texture_);
        if (imgui_ready_) ImGui_ImplVulkan_Shutdown();
        imgui_ready_ = false;
        if (window_ready_) ImGui_ImplVulkanH_DestroyWindow(instance_, device_, &window_, nullptr);
        window_ready_ = false;
        if (upload_pool_) vk_.vkDestroyCommandPool(device_, upload_pool_, nullptr);
        if (pool_) vk_.vkDestroyDescriptorPool(device_, pool_, nullptr);
        if (device_) vk_.vkDestroyDevice(device_, nullptr);
        if (surface_) vk_.vkDestroySurfaceKHR(instance_, surface_, nullptr);
        if (instance_) vk_.vkDestroyInstance(instance_, nullptr);
        upload_pool_ = VK_NULL_HANDLE;
        pool_ = VK_NULL_HANDLE;
        device_ = VK_NULL_HANDLE;
        surface_ = VK_NULL_HANDLE;
        instance_ = VK_NULL_HANDLE;
        library_.reset();
    }

    util::LibraryHandle library_;
    Vk vk_;
    VkInstance instance_ = VK_NULL_HANDLE;
    VkSurfaceKHR surface_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    VkCommandPool upload_pool_ = VK_NULL_HANDLE;
    std::uint32_t queue_family_ = 0;
    std::string device_name_;
    ImGui_ImplVulkanH_Window window_;
    VkDescriptorSetLayout set_layout_ = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
    VkDescriptorSet font_set_ = VK_NULL_HANDLE;
    std::vector<Texture> textures_;
    Texture font_texture_;  // its descriptor set is the back end's
    bool window_ready_ = false;
    bool imgui_ready_ = false;
    bool fonts_uploaded_ = false;
    bool rebuild_ = false;
    bool render_error_logged_ = false;
};

}  // namespace

BackendStart start_vulkan(HWND hwnd, std::uint32_t width, std::uint32_t height, PowerPreference preference) {
    auto backend = std::make_unique<VulkanBackend>();
    std::string error = backend->start(hwnd, width, height, preference);
    if (!error.empty()) return {nullptr, error};
    return {std::move(backend), {}};
}

}  // namespace vorix::renderer
