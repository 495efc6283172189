//! The marker impls that tell the runtime crate which arguments a type was declared with, and
//! the tokens that stand beside a derive error.
//!
//! A `#[pinned_drop]` impl requires `HasPinnedDropArgument` of its type, and an
//! `unsafe impl UnsafeUnpin` requires `HasUnsafeUnpinArgument`: each marker exists exactly for
//! a type declared with its argument, so that such an impl for any other type fails with a
//! message that names the missing argument.

use super::super::args::{known_args, ArgsSource};
use super::context::{ensure_impl_header, Context};
use crate::syntax::{compile_errors, Error, Generics, Ident, Item, Span, TokenStream};
use crate::utils::CratePath;

/// An argument that a marker impl stands for.
#[derive(Clone, Copy)]
pub(super) enum Marker {
    PinnedDrop,
    UnsafeUnpin,
}

impl Context<'_> {
    /// The impl of `marker` for the item, written at `span`, the argument's.
    pub(super) fn marker_impl(&self, marker: Marker, span: Span) -> TokenStream {
        let item = &self.item;
        marker_impl(marker, &self.krate, span, item.name, item.generics)
    }
}

/// `unsafe impl<..> K::Marker for Item<..> where .. {}` for the item `name` with `generics`,
/// written at `span`, the argument's.
fn marker_impl(
    marker: Marker,
    krate: &CratePath,
    span: Span,
    name: &Ident,
    generics: &Generics,
) -> TokenStream {
    let krate = krate.at(span);
    let path = match marker {
        Marker::PinnedDrop => quote_spanned!(span=> #krate::HasPinnedDropArgument),
        Marker::UnsafeUnpin => quote_spanned!(span=> #krate::HasUnsafeUnpinArgument),
    };
    let (impl_generics, ty_generics) = (generics.impl_generics(), generics.ty_generics());
    let where_clause = generics.where_tokens();
    let unsafe_token = Ident::new("unsafe", Span::call_site());
    quote_spanned! { span =>
        #[doc(hidden)]
        #unsafe_token impl #impl_generics #path for #name #ty_generics #where_clause {}
    }
}

/// The tokens of a derive that failed with `error`, if it is reported: the errors of arguments
/// that exclude each other, `error`, and the marker impl of each argument that `PinnedDrop` or
/// `UnsafeUnpin` starts, so that the user's impls for those arguments report nothing more.
///
/// The markers are read from the argument tokens in `source`, which need not parse; they are
/// left out where a generic parameter would take the place of a name that their header writes.
pub(super) fn beside_error(
    item: &Item,
    source: ArgsSource<'_>,
    error: Option<Error>,
) -> TokenStream {
    let Some(known) = known_args(&item.attrs, source) else {
        return error.map(Error::into_compile_error).unwrap_or_default();
    };
    let mut errors = known.exclusions;
    if let Some(error) = error {
        errors.push(error);
    }
    let mut tokens = compile_errors(errors);
    if ensure_impl_header(&known.krate, &item.ident, &item.generics).is_err() {
        return tokens;
    }
    let markers = [
        (Marker::PinnedDrop, known.pinned_drop),
        (Marker::UnsafeUnpin, known.unsafe_unpin),
    ];
    for &(marker, span) in &markers {
        if let Some(span) = span {
            tokens.append_owned(marker_impl(
                marker,
                &known.krate,
                span,
                &item.ident,
                &item.generics,
            ));
        }
    }
    tokens
}
