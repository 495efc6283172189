//! The `Unpin` implementation, chosen by the Unpin mode of the arguments.

use super::super::args::UnpinMode;
use super::context::Context;
use super::fields::bracketed;
use super::markers::Marker;
use crate::syntax::{Ident, Literal, Span, TokenStream};
use crate::utils::{extend_where_clause, first_span};

/// The part of the template call that decides when the item is `Unpin`,
/// `unpin $mode [impl {} [<impl generics>] [path of Unpin] [where clause]]`, and the marker impl that an
/// `unsafe impl UnsafeUnpin` needs, if any.
///
/// The template writes the impl around the parts; its first and last tokens, `impl` and `{}`,
/// come at the span where errors about the impl are reported, since the compiler reports an
/// item at the span from its first token to its last.
pub(super) fn unpin_part(cx: &Context<'_>) -> (TokenStream, TokenStream) {
    let (mode, impl_parts, marker) = match cx.unpin_mode {
        UnpinMode::Automatic => ("automatic", Some(automatic_unpin(cx)), None),
        UnpinMode::UserUnsafe(span) => (
            "unsafe_unpin",
            Some(user_unsafe_unpin(cx, span)),
            Some(cx.marker_impl(Marker::UnsafeUnpin, span)),
        ),
        UnpinMode::Never(span) => ("never", Some(never_unpin(cx, span)), None),
        UnpinMode::Conflicting(span) => (
            "conflicting",
            None,
            Some(cx.marker_impl(Marker::UnsafeUnpin, span)),
        ),
    };
    let mode = Ident::new(mode, Span::call_site());
    let parts = bracketed(impl_parts.unwrap_or_default());
    (quote!(unpin #mode #parts), marker.unwrap_or_default())
}

/// `impl {} [<generics>] [path of Unpin] [where clause]`, all but the parts at `span`.
fn impl_parts(
    cx: &Context<'_>,
    span: Span,
    generics: TokenStream,
    where_clause: TokenStream,
) -> TokenStream {
    let krate = cx.krate_at(span);
    let unpin = quote_spanned!(span=> #krate::__private::Unpin);
    let [generics, unpin, where_clause] = [generics, unpin, where_clause].map(bracketed);
    quote_spanned!(span=> impl {} #generics #unpin #where_clause)
}

/// `Unpin` exactly when every pinned field is, bounded by each pinned field type.
///
/// The bounds stand on impls of the item itself, so every token of a field
/// type, `Self` included, means what it means in the item. Each type sits in
/// the runtime crate's `PinnedField`, which the user's crate cannot prove
/// `!Unpin`, so that a hand-written `Unpin` impl always conflicts.
fn automatic_unpin(cx: &Context<'_>) -> TokenStream {
    let generics = cx.item.generics;
    // One bound per pinned field: two types that print alike may still differ,
    // as `$crate` paths from two crates do.
    let mut predicates = Vec::new();
    for (index, ty) in cx.pinned_field_types.iter().enumerate() {
        predicates.push(pinned_field_bound(cx, index, ty));
    }
    // The projection lifetime is declared only where a bound uses it.
    let impl_generics = if predicates.is_empty() {
        generics.impl_generics()
    } else {
        cx.unpin_generics.impl_generics()
    };
    let full_where = extend_where_clause(generics.where_clause.as_ref(), &predicates);
    // At the item's name, so that errors about the impls are reported there.
    impl_parts(cx, cx.item.name.span(), impl_generics, full_where)
}

/// `PinnedField<'pin, $ty, $index>: Unpin` for the pinned field of type `ty`, the `index`-th.
///
/// The index keeps apart the bounds of types that differ only in lifetimes,
/// which the compiler could not choose between. The bound is written at the
/// field type, so that an unmet one is reported at the field.
fn pinned_field_bound(cx: &Context<'_>, index: usize, ty: &TokenStream) -> TokenStream {
    let lifetime = &cx.projection.lifetime;
    let span = first_span(ty);
    let krate = cx.krate_at(span);
    // At the call site: rustdoc shows a literal written at a user's token as the source text there.
    let index = Literal::usize_unsuffixed(index);
    quote_spanned! { span =>
        #krate::__private::PinnedField<#lifetime, #ty, #index>: #krate::__private::Unpin
    }
}

/// `Unpin` exactly when the user's `unsafe impl UnsafeUnpin` applies.
fn user_unsafe_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = cx.krate_at(span);
    let lifetime = &cx.projection.lifetime;
    let predicate = quote_spanned! { span =>
        #krate::__private::UnsafeUnpinImpl<#lifetime, Self>: #krate::__private::Applies
    };
    mode_impl_parts(cx, span, predicate)
}

/// Never `Unpin`: the impl's bound never holds.
fn never_unpin(cx: &Context<'_>, span: Span) -> TokenStream {
    let krate = &cx.krate;
    let lifetime = &cx.projection.lifetime;
    let predicate = quote!(#krate::__private::NeverUnpin<#lifetime>: #krate::__private::Unpin);
    mode_impl_parts(cx, span, predicate)
}

/// The impl parts at `span` of an impl with the projection generics and the item's where clause
/// with `predicate`.
fn mode_impl_parts(cx: &Context<'_>, span: Span, predicate: TokenStream) -> TokenStream {
    let impl_generics = cx.unpin_generics.impl_generics();
    let mode_where = extend_where_clause(cx.item.generics.where_clause.as_ref(), &[predicate]);
    impl_parts(cx, span, impl_generics, mode_where)
}
