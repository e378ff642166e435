// libfoot: 32-bit blue-green-red-alpha images with shared copy-on-write pixel records,
// and the support library under them. This header is the stable API: the classes and
// routines a program calls, and only those. The picture formats have a header of their
// own, <foot/formats.h> (foot::formats).
//
// The stable headers, all included here:
//   support:  object.h, exception.h, log.h, failure_report.h, number_text.h,
//             text_routines.h, path_routines.h, memory_routines.h, pointer_list.h,
//             lock.h, sections.h, thread_manager.h, file_stream.h,
//             replace_file_stream.h
//   image:    geometry.h, foot_data.h, foot_manager.h, foot_object.h, foot_class.h,
//             frame_foot.h, frame_set.h, library_init.h, blend/draw_mode.h,
//             blend/kernel_dispatch.h, codec/alpha_import.h
//   host:     platform/cpu/simd_level.h (the levels that kernel_dispatch.h switches between)
// Some of them declare a host-layer type they use (foot/platform: the critical section
// of a lock, the device context an image paints on, the log file, the report host, the
// file calls' access bits and move methods); those come along.
//
// The other installed headers (foot/platform, the kernel table, the file headers of the
// readers, the commit group, foot/tool's Output job) are the library's and its tools'
// workings: a program may include them, but they may change between versions. Headers
// named *_p.h are the library's own and are not installed.
//
// Thread safety: each header says what may run on several threads at once. In short,
// the image library is for one thread at a time (or for several under one lock of the
// program's own); the support library's locks, registry and guarded lists are made for
// many.
#pragma once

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
#include "foot/support/replace_file_stream.h"
#include "foot/support/sections.h"
#include "foot/support/text_routines.h"
#include "foot/support/thread_manager.h"

#include "foot/image/blend/draw_mode.h"
#include "foot/image/blend/kernel_dispatch.h"

#include "foot/image/foot_class.h"
#include "foot/image/foot_data.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"
#include "foot/image/frame_foot.h"
#include "foot/image/frame_set.h"
#include "foot/image/geometry.h"
#include "foot/image/library_init.h"

#include "foot/image/codec/alpha_import.h"

#include "foot/platform/cpu/simd_level.h"
