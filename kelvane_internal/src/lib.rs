//! The procedural macros of the `kelvane` crate, which re-exports them; depend on `kelvane`, not on this crate.
#![forbid(unsafe_code)]

#[cfg(test)]
mod bench_tests;
mod kelvane;
mod pinned_drop;
#[cfg(test)]
mod property_tests;
mod utils;

use proc_macro::TokenStream;

#[doc = include_str!("../doc/kelvane.md")]
#[proc_macro_attribute]
pub fn kelvane(args: TokenStream, input: TokenStream) -> TokenStream {
    kelvane::attribute(&args.into(), input.into()).into()
}

#[doc = include_str!("../doc/pinned_drop.md")]
#[proc_macro_attribute]
pub fn pinned_drop(args: TokenStream, input: TokenStream) -> TokenStream {
    let input = syn::parse_macro_input!(input as syn::ItemImpl);
    pinned_drop::attribute(&args.into(), input).into()
}

/// The worker behind `#[kelvane]`; not for direct use.
#[doc(hidden)]
#[proc_macro_derive(__KelvaneInternalDerive, attributes(pin))]
pub fn __kelvane_internal_derive(input: TokenStream) -> TokenStream {
    kelvane::derive(input.into()).into()
}
