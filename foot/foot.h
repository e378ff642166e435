// libfoot: 32-bit blue-green-red-alpha images with shared copy-on-write pixel records,
// the support library under them, and the desktop tool's Output job on them. The whole
// public API; headers named *_p.h are the library's own and are not installed.
#pragma once

#include "foot/platform/critical_section.h"
#include "foot/platform/device_context.h"
#include "foot/platform/file_handle.h"
#include "foot/platform/log_file.h"
#include "foot/platform/memory.h"
#include "foot/platform/memory_block.h"
#include "foot/platform/parallel_runs.h"
#include "foot/platform/replacement_file.h"
#include "foot/platform/replacement_group.h"
#include "foot/platform/report_window.h"
#include "foot/platform/thread_id.h"

#include "foot/support/commit_group.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/file_stream.h"
#include "foot/support/lock.h"
#include "foot/support/log.h"
#include "foot/support/memory_routines.h"
#include "foot/support/number_text.h"
#include "foot/support/object.h"
#include "foot/support/path_routines.h"
#include "foot/support/pointer_list.h"
#include "foot/support/registry_report.h"
#include "foot/support/replace_file_stream.h"
#include "foot/support/sections.h"
#include "foot/support/text_routines.h"
#include "foot/support/thread_manager.h"

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/draw_mode.h"
#include "foot/image/blend/kernel_dispatch.h"
#include "foot/image/blend/mul_table.h"

#include "foot/image/foot_class.h"
#include "foot/image/foot_data.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"
#include "foot/image/frame_foot.h"
#include "foot/image/frame_set.h"
#include "foot/image/geometry.h"
#include "foot/image/library_init.h"

#include "foot/image/codec/alpha_import.h"
#include "foot/image/codec/bmp_header.h"
#include "foot/image/codec/expand_24_to_32.h"
#include "foot/image/codec/foot_header.h"

#include "foot/tool/output_job.h"
