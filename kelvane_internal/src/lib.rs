//! The procedural macros of the `kelvane` crate, which re-exports them; depend on `kelvane`, not on this crate.
//!
//! The crate depends on nothing but the compiler's `proc_macro`: it reads its input with a
//! reader of its own (`syntax`) and writes its output with its own templates.
#![forbid(unsafe_code)]

#[cfg(test)]
mod bench_tests;
#[macro_use]
mod syntax;
mod kelvane;
mod pinned_drop;
#[cfg(test)]
mod property_tests;
mod utils;

use proc_macro::TokenStream;

use self::syntax::{from_compiler, into_compiler};

#[doc = include_str!("../doc/kelvane.md")]
#[proc_macro_attribute]
pub fn kelvane(args: TokenStream, input: TokenStream) -> TokenStream {
    into_compiler(kelvane::attribute(
        &from_compiler(args),
        from_compiler(input),
    ))
}

#[doc = include_str!("../doc/pinned_drop.md")]
#[proc_macro_attribute]
pub fn pinned_drop(args: TokenStream, input: TokenStream) -> TokenStream {
    into_compiler(pinned_drop::attribute(
        &from_compiler(args),
        from_compiler(input),
    ))
}

/// The worker behind `#[kelvane]`; not for direct use.
///
/// The compiler names it in its note at a `#[pin]` on an item without `#[kelvane]` ("`pin` is
/// an attribute that can be used by the derive macro ..."), so the name says the fix.
#[doc(hidden)]
#[proc_macro_derive(WriteKelvaneOnTheItem, attributes(pin))]
pub fn __kelvane_internal_derive(input: TokenStream) -> TokenStream {
    into_compiler(kelvane::derive(from_compiler(input)))
}

/// The argument attribute of the worker behind `#[kelvane]`, which removes the field markers
/// once the worker has read them; not for direct use.
#[doc(hidden)]
#[proc_macro_attribute]
pub fn pin(args: TokenStream, input: TokenStream) -> TokenStream {
    into_compiler(kelvane::remove_markers(
        from_compiler(args),
        from_compiler(input),
    ))
}
