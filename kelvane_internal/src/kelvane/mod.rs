//! The `#[kelvane]` attribute and the derive that it hands the item to.

mod args;
mod attribute;
mod derive;

use crate::syntax::{Error, TokenStream};

/// Expands `#[kelvane(args)]` on `input`: the rewritten item, or only the compile errors.
pub(crate) fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    attribute::parse_attribute(args, input).unwrap_or_else(Error::into_compile_error)
}

/// Expands the hidden derive on `input`: the projection items, or only the compile errors.
pub(crate) fn derive(input: TokenStream) -> TokenStream {
    derive::parse_derive(input).unwrap_or_else(Error::into_compile_error)
}
